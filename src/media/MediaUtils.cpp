#include "MediaUtils.h"

#include "Packs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace Media {

void EmptyTempFolder(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            EmptyTempFolder(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
}

void EmptyTempFolder()
{
    const QString folder = Packs::tempFolder();
    if (!folder.isEmpty()) EmptyTempFolder(folder);
}

void HideTaskbar() {}

void RestoreTaskbar() {}

QString ReadMaterialText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? QString(gbk.decode(bytes)) : text;
}

} // namespace Media
