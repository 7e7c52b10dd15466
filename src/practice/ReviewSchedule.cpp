#include "ReviewSchedule.h"

#include "core/TdmMain.h"
#include "QuestionSet.h"

#include <algorithm>

namespace ReviewSchedule {

namespace {

const QString Execute = QStringLiteral("execute");
const QString Open = QStringLiteral("open");

QString dayText(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

int gapAfter(int rightReviews)
{
    return Gaps[std::clamp(rightReviews, 0, static_cast<int>(std::size(Gaps)) - 1)];
}

} // namespace

Outcome answered(TdmMain &dm, int subId, bool right, bool inReview, const QDate &day)
{
    Outcome outcome;
    Query q;
    if (!dm.LocalQuery(q,
                       QStringLiteral("SELECT s.WrongMark, r.SubID AS Scheduled, r.Step, r.Streak, "
                                      "r.DueDay FROM Sub s LEFT JOIN ReviewSchedule r ON r.SubID = "
                                      "s.SubID WHERE s.SubID = ?"),
                       Open, false, {subId}) ||
        q.recordCount() == 0)
        return outcome;
    const bool scheduled = !q.isNull(QStringLiteral("Scheduled"));
    const int step = scheduled ? q.asInt(QStringLiteral("Step")) : 0;
    const int streak = scheduled ? q.asInt(QStringLiteral("Streak")) : 0;
    const QDate due =
        scheduled ? QDate::fromString(q.asText(QStringLiteral("DueDay")), Qt::ISODate) : day;
    Query cmd;
    const QString upsert = QStringLiteral(
        "INSERT INTO ReviewSchedule (SubID, Step, Streak, DueDay, LastDay) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(SubID) DO UPDATE SET Step = excluded.Step, Streak = excluded.Streak, "
        "DueDay = excluded.DueDay, LastDay = excluded.LastDay");
    if (!right) {
        dm.LocalQuery(cmd, upsert, Execute, false,
                      {subId, step, 0, dayText(day.addDays(Gaps[0])), dayText(day)});
        return outcome;
    }
    if (!q.asBool(QStringLiteral("WrongMark"))) {
        // Out of the book by the book's own rules ("答对自动删除"): the schedule goes too.
        if (scheduled)
            dm.LocalQuery(cmd, QStringLiteral("DELETE FROM ReviewSchedule WHERE SubID = ?"),
                          Execute, false, {subId});
        return outcome;
    }
    if (!inReview || (due.isValid() && due > day)) return outcome;
    if (streak + 1 >= RightReviewsToLeave) {
        if (dm.LocalQuery(cmd, QStringLiteral("UPDATE Sub SET WrongMark = false WHERE SubID = ?"),
                          Execute, false, {subId})) {
            dm.LocalQuery(cmd, QStringLiteral("DELETE FROM ReviewSchedule WHERE SubID = ?"),
                          Execute, false, {subId});
            outcome.leftBook = true;
        }
        return outcome;
    }
    dm.LocalQuery(
        cmd, upsert, Execute, false,
        {subId, step + 1, streak + 1, dayText(day.addDays(gapAfter(step + 1))), dayText(day)});
    return outcome;
}

QString dueCondition(const QDate &day)
{
    return QStringLiteral(
               " and s.WrongMark = true and s.SubID NOT IN (SELECT r.SubID FROM ReviewSchedule r "
               "WHERE r.DueDay > '%1')")
        .arg(dayText(day));
}

int dueCount(TdmMain &dm, const TDriverInfo &driver, const QDate &day)
{
    Query q;
    if (!dm.LocalQuery(q,
                       QStringLiteral("SELECT COUNT(*) AS n FROM Sub s WHERE ") +
                           QuestionSet::practiceCondition(driver) + dueCondition(day),
                       Open, false))
        return 0;
    return q.asInt(QStringLiteral("n"));
}

QDate dueDay(TdmMain &dm, int subId)
{
    Query q;
    if (!dm.LocalQuery(q, QStringLiteral("SELECT DueDay FROM ReviewSchedule WHERE SubID = ?"), Open,
                       false, {subId}) ||
        q.recordCount() == 0)
        return {};
    return QDate::fromString(q.asText(QStringLiteral("DueDay")), Qt::ISODate);
}

} // namespace ReviewSchedule
