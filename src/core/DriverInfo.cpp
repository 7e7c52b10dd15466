#include "DriverInfo.h"

#include "base/IniFile.h"

#include <QMutexLocker>

namespace {
const QString Section = QStringLiteral("DriverInfo");

int slot(const QString &name)
{
    for (size_t i = 0; i < std::size(TURLInfo::Names); ++i)
        if (TURLInfo::Names[i] == name)
            return static_cast<int>(i);
    return -1;
}
} // namespace

TDriverInfo readDriverInfoFrom(const IniFile &ini)
{
    TDriverInfo d;
    auto text = [&](const char *key) { return ini.readString(Section, QString::fromLatin1(key)); };
    auto number = [&](const char *key, int fallback) {
        return ini.readInteger(Section, QString::fromLatin1(key), fallback);
    };
    d.Name = text("Name");
    d.ID = text("ID");
    d.SubSubID = number("SubSubID", 1);
    d.SubAreaID = number("SubAreaID", 1);
    d.SubAreaName = text("SubAreaName");
    d.SubCarTypeID = number("SubCarTypeID", 1);
    d.SubCarTypeName = text("SubCarTypeName");
    d.SubCarTypeDesc = text("SubCarTypeDesc");
    d.Sex = text("Sex");
    d.Mobile = text("Mobile");
    d.Age = number("Age", 0);
    d.Address = text("Address");
    d.Pic = text("Pic");
    d.ProcName = text("ProcName");
    d.CityName = text("CityName");
    d.SchoolName = text("SchoolName");
    d.SchoolLogoPath = text("SchoolLogoPath");
    d.SchoolURL = text("SchoolURL");
    return d;
}

QString titleFor(const TDriverInfo &d)
{
    QString title = QStringLiteral("Tolvane2013 V9.25  （") + d.SubCarTypeName + d.SubCarTypeDesc +
                    QStringLiteral("）【") + d.SubAreaName + QStringLiteral("】");
    title += d.SubSubID == 1 ? QStringLiteral("【科目一】") : QStringLiteral("【科目四】");
    if (!d.SchoolName.isEmpty())
        title += QStringLiteral("【") + d.SchoolName + QStringLiteral("】");
    return title;
}

QString TURLInfo::mainURL() const
{
    QMutexLocker lock(&m_mutex);
    return m_mainURL;
}

void TURLInfo::setMainURL(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    m_mainURL = url;
}

QString TURLInfo::get(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    const int i = slot(name);
    return i < 0 ? QString() : m_urls[i];
}

void TURLInfo::set(const QString &name, const QString &url)
{
    QMutexLocker lock(&m_mutex);
    const int i = slot(name);
    if (i >= 0)
        m_urls[i] = url;
}

void TURLInfo::clearServerURLs()
{
    QMutexLocker lock(&m_mutex);
    for (auto &u : m_urls)
        u.clear();
}
