#include "SoundPlayer.h"

#include "media/Packs.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace Media {

void PlaySound(const QString &name)
{
    static QHash<QString, QPointer<QSoundEffect>> effects;
    QPointer<QSoundEffect> &effect = effects[name];
    if (!effect) {
        const QByteArray wav = Packs::sound(name);
        if (wav.isEmpty()) return;
        const QString path = Packs::saveToTempFolder(name, QStringLiteral("wav"), wav);
        if (path.isEmpty()) return;
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(path));
    }
    effect->play();
}

} // namespace Media
