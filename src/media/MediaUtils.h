#pragma once

#include <QString>

// The media routines the windows share that need no window system.
namespace Media {

// Deletes every file in the folder and, recursively, in its subfolders; folders stay.
// Symbolic links are removed themselves, never followed. What cannot be deleted is skipped.
void EmptyTempFolder(const QString &folder);

// Empties the packs' temporary folder when it exists (run when the main window closes).
void EmptyTempFolder();

// The exam window runs full screen instead; there is no task bar to hide here.
void HideTaskbar();
void RestoreTaskbar();

// The text of a material file: UTF-8 (the packs' texts), or GBK when it is not valid UTF-8.
QString ReadMaterialText(const QString &path);

} // namespace Media
