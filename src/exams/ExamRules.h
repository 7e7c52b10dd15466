#pragma once

#include <QString>

// The rules of a theory exam, one row per subject: paper size, points, time, pass mark and
// the wrong answers at which the pass mark can no longer be reached.
struct ExamRules
{
    int subSubId = 1;
    const char16_t *subjectName = u"";
    int questions = 0;
    int pointsEach = 1;
    int minutes = 0;
    int passMark = 90;
    int wrongLimit = 0; // the early-fail form shows at this many wrong answers

    int seconds() const { return minutes * 60; }
    QString subject() const { return QString::fromUtf16(subjectName); }
    // The clock at the start: "45:00".
    QString fullClock() const;
    // "45分钟"
    QString timeText() const;
};

// The rules of the subject (1 "科目一", 3 "科目四"); any other subject gets those of "科目四",
// as every screen treats a subject other than 1.
const ExamRules &examRules(int subSubId);
