#include "SkinPicture.h"

#include "media/Packs.h"

#include <QLabel>

namespace Media {

QPixmap SkinPicture(const QString &name)
{
    QPixmap picture;
    const QByteArray bytes = Packs::skinPicture(name);
    if (bytes.isEmpty() || !picture.loadFromData(bytes, "JPEG")) return {};
    return picture;
}

void LoadSkinPicture(QLabel *image, const QString &name)
{
    if (!image) return;
    const QPixmap picture = SkinPicture(name);
    if (picture.isNull())
        image->clear();
    else
        image->setPixmap(picture);
}

} // namespace Media
