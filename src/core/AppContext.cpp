#include "AppContext.h"

#include <QDir>

AppContext::AppContext(const QString &folder, QObject *parent)
    : QObject(parent), dmMain(folder), m_folder(folder),
      m_settings(QDir(folder).filePath(SettingsFileName)),
      m_installation(QDir(folder).filePath(InstallFileName))
{
}

QString AppContext::filePath(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

void AppContext::ReadDriverInfo()
{
    DriverInfo = readDriverInfoFrom(m_settings);
    UpdateTitle();
}

void AppContext::UpdateTitle()
{
    Q_EMIT titleChanged(titleFor(DriverInfo));
}

void AppContext::writeDriverInfo(const QString &key, const QString &value)
{
    m_settings.writeString(QStringLiteral("DriverInfo"), key, value);
    ReadDriverInfo();
}

void AppContext::writeDriverInfo(const QString &key, int value)
{
    m_settings.writeInteger(QStringLiteral("DriverInfo"), key, value);
    ReadDriverInfo();
}

void AppContext::beginBusy()
{
    ++m_busy;
}

void AppContext::endBusy()
{
    if (m_busy > 0 && --m_busy == 0) Q_EMIT idle();
}
