#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class TdmMain;
struct TDriverInfo;

// The learner's progress in the current bank: per chapter how many questions were seen and
// answered right (by the latest answer of each question), the exam history, time spent.
namespace StudyProgress {

// One chapter and form of the practice questions (all banks), with the learner's answers.
struct FormCount
{
    int chapterId = 0;
    int form = 0;
    int questions = 0;
    int seen = 0;  // questions answered at least once
    int right = 0; // of which the latest answer was right
};

struct Chapter
{
    int chapterId = 0;
    QString mark, name;
    int questions = 0, seen = 0, right = 0;
    int unseen() const { return questions - seen; }
    double accuracy() const { return seen > 0 ? double(right) / seen : 0.0; } // 0..1
};

struct Exam
{
    QDateTime when;
    int mark = 0;
    int useTime = 0; // seconds
    QString kind;    // the exam's mode name; empty for a grade older than the history
};

struct Progress
{
    QList<Chapter> chapters; // of the current bank, by chapter
    int questions = 0, seen = 0, right = 0;
    int answers = 0;            // judged answers of the subject, every repeat counted
    qint64 practiceSeconds = 0; // sum of the answers' times (each capped), exams excluded
    qint64 examSeconds = 0;     // sum of the exams' used times
    QList<Exam> exams;          // of the subject, oldest first
};

QList<FormCount> formCounts(TdmMain &dm);
Progress load(TdmMain &dm, const TDriverInfo &driver);

} // namespace StudyProgress
