#pragma once

#include <QPixmap>
#include <QString>

class QLabel;

// Skin pictures of the main media pack, read from the pack on every call (hover changes
// included); nothing is cached.
namespace Media {

// The named skin picture, or a null pixmap when the pack lacks it or it does not decode.
QPixmap SkinPicture(const QString &name);

// Shows the named skin picture in the image control; an unknown or broken picture leaves
// it empty, silently.
void LoadSkinPicture(QLabel *image, const QString &name);

} // namespace Media
