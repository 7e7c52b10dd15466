#pragma once

#include "ReviewSchedule.h"

#include <QDateTime>
#include <QString>

class TdmMain;

// What the trainer keeps of the learner's work beyond the specified tables: every judged
// answer (with the review schedule it drives) and every handed-in exam.
namespace StudyLog {

// An answer longer than this counts as this long: a learner who walked away is not studying.
inline constexpr int MaxSecondsPerAnswer = 120;

struct Answer
{
    int subId = 0;
    int subjectId = 0;
    QString mode; // the practice mode's name, such as "顺序练习" or "今日复习"
    bool right = false;
    QDateTime when;
    int seconds = 0; // capped at MaxSecondsPerAnswer
};

// Stores one judged answer and moves the question's review schedule.
ReviewSchedule::Outcome recordAnswer(TdmMain &dm, const Answer &answer);

// Stores one handed-in exam ("模拟考试" or the simulation's mode name) for the history.
bool recordExam(TdmMain &dm, int subjectId, const QString &kind, int mark, int useTime,
                const QDateTime &when);

} // namespace StudyLog
