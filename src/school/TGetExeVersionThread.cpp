#include "TGetExeVersionThread.h"

#include "wire/CommandText.h"
#include "Remote.h"
#include "WebAddress.h"

TGetExeVersionThread::TGetExeVersionThread(int mode, QObject *parent) : QThread(parent), Mode(mode)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TGetExeVersionThread::Outcome TGetExeVersionThread::judge(int mode, bool called,
                                                          const QString &serverVersion)
{
    if (!called) return mode == 2 ? Outcome::OpenUpdatePage : Outcome::Nothing;
    // Only a newer version is offered; an older or equal one never is.
    if (!serverVersion.isEmpty() && WebAddress::isNewer(serverVersion)) return Outcome::OfferNewer;
    return mode == 2 ? Outcome::UpToDate : Outcome::Nothing;
}

TGetExeVersionThread::Outcome TGetExeVersionThread::check(int mode)
{
    TClientDataSet cds;
    const bool called =
        ExecRemote(cds, CommandText::build(QStringLiteral("proc_Select_ExeVersion"), {}),
                   QStringLiteral("Active"), false);
    const QString version =
        called && cds.recordCount() > 0 ? cds.asText(QStringLiteral("InfoContent")) : QString();
    return judge(mode, called, version);
}

void TGetExeVersionThread::run()
{
    Q_EMIT checked(check(Mode), Mode);
}
