#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The one place that names the image packs: every picture, animation, text and sound the
// program shows comes through here by name. Paths are files in the temporary folder that
// the packs extract into; an empty path or empty bytes mean "not available".
namespace Packs {

// The path a pack wrote into its result area: a length byte, then that many bytes.
inline QString resultPath(const unsigned char *result)
{
    return QFile::decodeName(QByteArray(reinterpret_cast<const char *>(result + 1), result[0]));
}

// The temporary folder of the packs when it exists and is safe to use (a real folder of
// this user); empty otherwise. With create set, a missing folder is made first.
QString tempFolder(bool create = false);

// A question's picture or animation: a picture stored with the bank (table SubPicture of the
// open database) when there is one of that name and type, else the subject-one pack for
// subject 1 and the subject-four pack for any other subject.
QString questionPicture(int subjectId, const QString &name, const QString &ext);

// A material item of a driving-class section ("交通标志", "交警手势", "事故图解",
// "仪表图解", "交通法规", "考试指南"); empty for any other section.
QString material(const QString &section, const QString &name, const QString &ext);

// The thumbnail of a traffic sign list: "J" followed by the list identifier, as "jpg".
QString signThumbnail(int driveTeachId);

// The JPEG bytes of a skin picture of the main media pack.
QByteArray skinPicture(const QString &name);

// The WAV bytes of a sound of the main media pack ("RightSound", "WrongSound").
QByteArray sound(const QString &name);

// Stores bytes as <folder>/<name>.<ext> unless that file exists already; its path, or
// empty on failure. The same rules as the packs' own extraction.
QString saveToTempFolder(const QString &name, const QString &ext, const QByteArray &data);

} // namespace Packs
