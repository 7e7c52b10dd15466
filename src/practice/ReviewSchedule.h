#pragma once

#include <QDate>
#include <QString>

class TdmMain;
struct TDriverInfo;

// Spaced review of the wrong-question book. A wrong answer (in any mode) brings the question
// back the next day; each right answer in "今日复习" on a day the question is due sends it
// further away (3, 7, then 15 days); the second right review in a row on due days takes it
// out of the book. A wrong answer resets the run of right reviews, not the gap it reached.
// The schedule only adds to the book's own rules: a question marked wrong without an answer
// ("设为错题", an exam) has no schedule yet and is due at once.
namespace ReviewSchedule {

inline const QString Mode = QStringLiteral("今日复习");
inline constexpr int Gaps[] = {1, 3, 7, 15};
inline constexpr int RightReviewsToLeave = 2;

struct Outcome
{
    bool leftBook = false; // the question left the wrong-question book (database updated)
};

// Follows one judged answer of a question on a day.
Outcome answered(TdmMain &dm, int subId, bool right, bool inReview, const QDate &day);

// Practice-set condition ("and ...", dates and numbers only) for the questions of the wrong
// book that are due on the day.
QString dueCondition(const QDate &day);
// How many questions of the learner's bank are due on the day.
int dueCount(TdmMain &dm, const TDriverInfo &driver, const QDate &day);
// The first day the question is due; invalid when it has no schedule.
QDate dueDay(TdmMain &dm, int subId);

} // namespace ReviewSchedule
