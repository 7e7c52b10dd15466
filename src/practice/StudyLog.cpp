#include "StudyLog.h"

#include "core/TdmMain.h"

#include <algorithm>

namespace StudyLog {

namespace {
const QString Execute = QStringLiteral("execute");
QString timeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

ReviewSchedule::Outcome recordAnswer(TdmMain &dm, const Answer &a)
{
    Query cmd;
    dm.LocalQuery(
        cmd,
        QStringLiteral(
            "INSERT INTO AnswerLog (SubID, SubjectID, Mode, IsRight, AnsweredAt, Seconds) "
            "VALUES (?, ?, ?, ?, ?, ?)"),
        Execute, false,
        {a.subId, a.subjectId, a.mode, a.right, timeText(a.when),
         std::clamp(a.seconds, 0, MaxSecondsPerAnswer)});
    return ReviewSchedule::answered(dm, a.subId, a.right, a.mode == ReviewSchedule::Mode,
                                    a.when.date());
}

bool recordExam(TdmMain &dm, int subjectId, const QString &kind, int mark, int useTime,
                const QDateTime &when)
{
    Query cmd;
    return dm.LocalQuery(cmd,
                         QStringLiteral("INSERT INTO ExamHistory (SubjectID, Kind, Mark, UseTime, "
                                        "TakenAt) VALUES (?, ?, ?, ?, ?)"),
                         Execute, false, {subjectId, kind, mark, useTime, timeText(when)});
}

} // namespace StudyLog
