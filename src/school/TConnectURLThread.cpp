#include "TConnectURLThread.h"

#include "wire/CommandText.h"
#include "Remote.h"
#include "core/DriverInfo.h"

bool TConnectURLThread::isLookupName(const QString &name)
{
    return name == u"WebSchoolURL" || name == u"StudyGameURL" || name == u"VideoTeachURL" ||
           name == u"SoftUpdateURL";
}

TConnectURLThread::TConnectURLThread(TURLInfo &cache, const QString &urlName, QObject *parent)
    : QThread(parent), URLName(urlName), m_cache(cache)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

QString TConnectURLThread::lookUp(TURLInfo &cache, const QString &urlName,
                                  const std::atomic<bool> *abort)
{
    if (!isLookupName(urlName)) return {};
    QString address = cache.get(urlName);
    if (!address.isEmpty()) return address;
    TClientDataSet cds;
    if (ExecRemote(cds, CommandText::build(QStringLiteral("proc_Select_DBInfo"), {urlName}),
                   QStringLiteral("Active"), false, abort) &&
        cds.recordCount() > 0)
        address = cds.asText(QStringLiteral("InfoContent"));
    if (!address.isEmpty()) cache.set(urlName, address);
    return address;
}

void TConnectURLThread::run()
{
    const QString address = lookUp(m_cache, URLName, &m_abort);
    if (!m_abort) Q_EMIT addressFound(URLName, address);
}
