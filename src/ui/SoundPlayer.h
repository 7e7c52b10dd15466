#pragma once

#include <QString>

namespace Media {

// Plays a sound of the main media pack ("RightSound", "WrongSound") without waiting for it.
// The first play of a name stores its WAV in the temporary folder and keeps a player for
// the rest of the run. A machine without sound output plays nothing, silently.
void PlaySound(const QString &name);

} // namespace Media
