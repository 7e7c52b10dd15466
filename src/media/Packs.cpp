#include "Packs.h"

#include "orvane.h"
#include "pack.h"
#include "packcore.h"

#include "store/Query.h"
#include "core/TdmMain.h"

#include <QFile>

namespace {

QString load(PackLoadFunction pack, const QString &name, const QString &ext)
{
    if (!pack || name.isEmpty()) return {};
    unsigned char result[PACK_RESULT_SIZE] = {0};
    pack(QFile::encodeName(name).constData(), QFile::encodeName(ext).constData(), result);
    return Packs::resultPath(result);
}

PackLoadFunction packOfSection(const QString &section)
{
    if (section == u"交通标志") return LoadPordel;
    if (section == u"交警手势") return LoadGlisane;
    if (section == u"事故图解") return LoadVenthro;
    if (section == u"仪表图解") return LoadUlmeth;
    if (section == u"交通法规") return LoadDrassin;
    if (section == u"考试指南") return LoadCobrell;
    return nullptr;
}

QByteArray orvaneBytes(const OrvaneModule *module, const char *type, const QString &name)
{
    size_t size = 0;
    const unsigned char *bytes =
        OrvaneResource(module, type, QFile::encodeName(name).constData(), &size);
    if (!bytes || size == 0) return {};
    // The bytes live in the library for the whole run: no copy needed.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(size));
}

} // namespace

namespace Packs {

QString tempFolder(bool create)
{
    char path[4096];
    if (!packcore_folder(path, sizeof path, create ? 1 : 0)) return {};
    return QFile::decodeName(path);
}

QString questionPicture(int subjectId, const QString &name, const QString &ext)
{
    // Pictures that came with the bank first, then the subject's pack.
    if (TdmMain *data = TdmMain::active(); data && !name.isEmpty()) {
        Query q;
        if (data->adocLocal.run(
                q, QStringLiteral("SELECT Data FROM SubPicture WHERE Name = ? AND Type = ?"),
                {name, ext.toLower()}, true) &&
            !q.eof()) {
            const QString path = saveToTempFolder(name, ext.toLower(), q.value(0).toByteArray());
            if (!path.isEmpty()) return path;
        }
    }
    return load(subjectId == 1 ? LoadTalvix : LoadMorrent, name, ext);
}

QString material(const QString &section, const QString &name, const QString &ext)
{
    return load(packOfSection(section), name, ext);
}

QString signThumbnail(int driveTeachId)
{
    return load(LoadPordel, u'J' + QString::number(driveTeachId), QStringLiteral("jpg"));
}

QByteArray skinPicture(const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    return orvaneBytes(LoadJpgRes(encoded.constData()), "Jpeg", name);
}

QByteArray sound(const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    return orvaneBytes(LoadWaveRes(encoded.constData()), "Wave", name);
}

QString saveToTempFolder(const QString &name, const QString &ext, const QByteArray &data)
{
    if (name.isEmpty() || ext.isEmpty()) return {};
    unsigned char result[PACK_RESULT_SIZE] = {0};
    packcore_save(QFile::encodeName(name).constData(), QFile::encodeName(ext).constData(),
                  data.constData(), size_t(data.size()), result);
    return Packs::resultPath(result);
}

} // namespace Packs
