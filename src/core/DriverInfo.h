#pragma once

#include <QMutex>
#include <QString>

// The learner and the bank selection, mirrored from the settings file.
struct TDriverInfo
{
    QString Name;
    QString ID;
    QString Sex;
    QString Mobile;
    qint32 Age = 0;
    QString Address;
    QString Pic;
    QString ProcName;
    QString CityName;
    QString SchoolName;
    QString SchoolLogoPath;
    QString SchoolURL;
    qint32 SubSubID = 1;
    qint32 SubAreaID = 1;
    QString SubAreaName;
    qint32 SubCarTypeID = 1;
    QString SubCarTypeName;
    QString SubCarTypeDesc;
};

// The school signed in to the backend.
struct TSchoolInfo
{
    qint32 SchoolID = 0;
    QString SchoolName;
    QString UserID;
};

// Web addresses the program opens: the product site and the server-provided ones, each
// read and written under the lock (workers fill them).
class TURLInfo
{
public:
    static inline const QString Names[] = {
        QStringLiteral("WebSchoolURL"), QStringLiteral("StudyGameURL"),
        QStringLiteral("VideoTeachURL"), QStringLiteral("SoftUpdateURL"),
        QStringLiteral("SchoolIDRegisterURL")};

    QString mainURL() const;
    void setMainURL(const QString &url);
    QString get(const QString &name) const;
    void set(const QString &name, const QString &url);
    void clearServerURLs();

private:
    mutable QMutex m_mutex;
    QString m_mainURL;
    QString m_urls[std::size(Names)];
};

class IniFile;

// Section of the settings file holding the learner keys the server issued, one per identity
// number.
inline const QString LearnerKeySection = QStringLiteral("LearnerKey");

// Reads every field from section "DriverInfo" with the defaults of a first run.
TDriverInfo readDriverInfoFrom(const IniFile &ini);

// The main window's caption for a learner record.
QString titleFor(const TDriverInfo &info);
