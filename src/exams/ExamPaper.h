#pragma once

#include "ExamRules.h"
#include "practice/TSub.h"

#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QObject;
class PracticeSession;

// Exam papers drawn by per-chapter quotas, with the rotation of used questions, and the
// score rule and grade row that every exam screen shares.
namespace ExamPaper {

// One quota row of the selection.
struct TChapter
{
    qint32 ChapterID = 0;
    QString ChapterMark;
    qint32 JudgeCount = 0, OneCount = 0, MoreCount = 0;
    qint32 JudgeCurCount = 0, OneCurCount = 0, MoreCurCount = 0;
    qint32 JudgeFactCount = 0, OneFactCount = 0, MoreFactCount = 0;
};

inline const int PassMark = examRules(1).passMark;

// The quota rows that apply to the learner record's selection, by chapter.
QList<TChapter> quotaRows(AppContext &ctx);

// The SQL of the whole paper for the quota rows and the region's extras; empty when there
// is nothing to draw.
QString paperSql(const QList<TChapter> &rows, int areaId, int subjectId);

// Draws a paper for the current selection into the practice set (question 1 current).
// False, with "没有相关试题，请重新选择！", when the paper is empty or its query failed
// (the set is then left empty, so no old question is shown as part of the exam); the
// message shows over owner.
bool GeneratePaper(AppContext &ctx, PracticeSession &session, QObject *owner = nullptr);

// Writes the questions of the paper into the rotation and advances the used counts,
// in one transaction; processEvents runs before each question.
void RecordPaper(AppContext &ctx, const TSubList &paper,
                 const std::function<void()> &processEvents = {});

// Right answers times the subject's points each (1 for "科目一", 2 for "科目四").
int Score(const TSubList &list, int subSubId);

// Seconds left on a clock label "mm:ss"; 0 when unreadable.
int secondsLeft(const QString &label);
// The label after one tick, or nothing when the time is up (the label then stays).
std::optional<QString> tick(const QString &label);
// Seconds used at hand-in: the full time minus the label's first two and its fourth and
// fifth characters.
int useTime(const QString &label, int fullSeconds);

// Inserts the grade row (report flag set), the use time from the subject's full time, and
// keeps the exam of the kind (the mode's name) in the study history; false when the grade
// row could not be stored.
bool SaveGrade(AppContext &ctx, const QString &kind, int score, const QString &timeLabel);

} // namespace ExamPaper
