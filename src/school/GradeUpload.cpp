#include "GradeUpload.h"

#include "wire/CommandText.h"
#include "wire/Wire.h"
#include "GradeBook.h"
#include "Remote.h"
#include "TClientDataSet.h"
#include "core/TdmMain.h"

#include <QDateTime>

GradeUpload::GradeUpload(TdmMain &dm, const TDriverInfo &learner, const QString &subject,
                         QObject *parent)
    : QObject(parent), m_dm(dm), m_learner(learner), m_subject(subject)
{
}

GradeUpload::~GradeUpload()
{
    m_cancel = true;
    if (m_worker.joinable()) m_worker.join();
}

namespace {

// The command text of one grade.
QString commandFor(const TDriverInfo &d, const QString &subject, int useTime, int mark,
                   const QString &referDate)
{
    return CommandText::build(QStringLiteral("proc_Insert_SchoolEmpGrade"),
                              {QString(), d.ID, d.Name, d.Sex, d.Mobile, qint64(d.Age), d.Address,
                               d.Pic, d.SchoolName, subject, qint64(useTime), qint64(mark),
                               referDate});
}

} // namespace

bool GradeUpload::prepare()
{
    m_grades.clear();
    if (!GradeBook::isExamSubject(m_subject)) return true; // nothing of it is ever sent
    Query q;
    if (!m_dm.LocalQuery(q,
                         QStringLiteral("SELECT rowid, SubName, UseTime, Mark, ReferDate FROM "
                                        "EmpGrade WHERE EmpID = ? AND EmpName = ? AND Mark >= 90 "
                                        "AND SubName = ? ORDER BY ReferDate, rowid"),
                         QStringLiteral("open"), false, {m_learner.ID, m_learner.Name, m_subject}))
        return false;
    for (q.first(); !q.eof(); q.next()) {
        // Times are stored as "yyyy-MM-dd HH:mm:ss"; another form is normalised when it parses.
        QString when = q.value(4).toString();
        const QDateTime parsed = QDateTime::fromString(when, Qt::ISODate);
        if (parsed.isValid()) when = parsed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_grades.append(
            {q.value(0).toLongLong(), commandFor(m_learner, q.value(1).toString(),
                                                 q.value(2).toInt(), q.value(3).toInt(), when)});
    }
    return true;
}

void GradeUpload::start()
{
    if (m_worker.joinable()) return;
    m_cancel = false;
    m_worker = std::thread([this] { work(); });
}

void GradeUpload::work()
{
    RemoteFailure stop = RemoteFailure::None;
    bool cancelled = false;
    m_refusedCount = 0;
    m_schoolUnknown = false;
    int sent = 0;
    for (const Grade &g : std::as_const(m_grades)) {
        if (m_cancel) {
            cancelled = true;
            break;
        }
        TClientDataSet dataSet; // a fresh one: its state tells this call's failure apart
        const RemoteFailure failure = remoteFailure(
            ExecRemote(dataSet, g.command, QStringLiteral("Execute"), false), dataSet);
        ++sent;
        QMetaObject::invokeMethod(
            this, [this, sent] { Q_EMIT progressed(sent); }, Qt::QueuedConnection);
        if (failure == RemoteFailure::Refused) {
            ++m_refusedCount;
            if (dataSet.lastError() == Wire::UnknownSchool) m_schoolUnknown = true;
        }
        if (failure == RemoteFailure::Unreachable ||
            failure == RemoteFailure::RegisteredElsewhere) {
            stop = failure;
            break;
        }
    }
    QMetaObject::invokeMethod(
        this, [this, stop, cancelled] { done(stop, cancelled); },
        Qt::QueuedConnection);
}

void GradeUpload::done(RemoteFailure failure, bool cancelled)
{
    if (m_worker.joinable()) m_worker.join();
    Outcome outcome;
    if (m_grades.isEmpty())
        outcome = Outcome::NothingToSend;
    else if (failure == RemoteFailure::Unreachable)
        outcome = Outcome::Unreachable;
    else if (failure == RemoteFailure::RegisteredElsewhere)
        outcome = Outcome::RegisteredElsewhere;
    else if (cancelled)
        outcome = Outcome::Cancelled;
    else if (m_refusedCount > 0)
        outcome = Outcome::Refused;
    else
        outcome = deleteSent() ? Outcome::Accepted : Outcome::LocalFailure;
    Q_EMIT finished(outcome);
}

bool GradeUpload::deleteSent()
{
    // All or nothing: the rows go together or stay together.
    if (!m_dm.adocLocal.transaction("BEGIN")) return false;
    for (const Grade &g : std::as_const(m_grades)) {
        if (!GradeBook::deleteRow(m_dm, g.rowId)) {
            m_dm.adocLocal.transaction("ROLLBACK");
            return false;
        }
    }
    return m_dm.adocLocal.transaction("COMMIT");
}
