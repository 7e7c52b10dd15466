#pragma once

#include "RemoteFailure.h"
#include "core/DriverInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

class TdmMain;

// Sends the learner's grades of 90 or more in one subject to the school, one
// proc_Insert_SchoolEmpGrade call per grade, on a worker thread so the window stays live.
// Only grades of a subject the server knows are read (GradeBook::isExamSubject). The upload
// stops at the first call that cannot reach the server, at a refused learner key, or at cancel
// (between calls); a grade the server refuses is counted, never taken as accepted. Only when the server accepted every grade are the local rows
// deleted, exactly those rows by their identity. The server stores a grade once, so sending
// again after a partial failure stores no duplicate.
class GradeUpload : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Accepted,            // every grade accepted, the local rows deleted
        Unreachable,         // a call could not reach the server; the rest were not sent
        Refused,             // the server refused one or more grades; the rest were sent
        RegisteredElsewhere, // the identity number is registered on another computer
        Cancelled,           // stopped by the learner between calls
        LocalFailure,        // the local table could not be read or the rows not deleted
        NothingToSend,       // no grade of 90 or more of that subject (isExamSubject)
    };
    Q_ENUM(Outcome)

    GradeUpload(TdmMain &dm, const TDriverInfo &learner, const QString &subject,
                QObject *parent = nullptr);
    ~GradeUpload() override;

    // Reads the grades to send; false when the local query failed.
    bool prepare();
    int count() const { return static_cast<int>(m_grades.size()); }
    // Starts sending on the worker; progressed after each call, finished once at the end.
    void start();
    // Stops after the call under way.
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_worker.joinable(); }
    // After finished: how many grades the server refused, and whether it refused them because
    // it does not know the learner's school.
    int refusedCount() const { return m_refusedCount; }
    bool schoolUnknown() const { return m_schoolUnknown; }

Q_SIGNALS:
    void progressed(int sent);
    void finished(GradeUpload::Outcome outcome);

private:
    struct Grade
    {
        qint64 rowId;
        QString command;
    };
    void work();
    void done(RemoteFailure failure, bool cancelled);
    bool deleteSent();

    TdmMain &m_dm;
    TDriverInfo m_learner;
    QString m_subject;
    QList<Grade> m_grades;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    // Written by the worker, read after it has been joined.
    int m_refusedCount = 0;
    bool m_schoolUnknown = false;
};
