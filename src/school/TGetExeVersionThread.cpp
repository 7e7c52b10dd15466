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

TGetExeVersionThread::Outcome TGetExeVersionThread::check(int mode,
                                                          const std::atomic<bool> *abort)
{
    TClientDataSet cds;
    const bool called =
        ExecRemote(cds, CommandText::build(QStringLiteral("proc_Select_ExeVersion"), {}),
                   QStringLiteral("Active"), false, abort);
    const QString version =
        called && cds.recordCount() > 0 ? cds.asText(QStringLiteral("InfoContent")) : QString();
    return judge(mode, called, version);
}

void TGetExeVersionThread::run()
{
    const Outcome outcome = check(Mode, &m_abort);
    if (!m_abort) Q_EMIT checked(outcome, Mode);
}
