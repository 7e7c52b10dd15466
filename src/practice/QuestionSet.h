#pragma once

#include "TSub.h"

#include <QString>

class Query;
struct TDriverInfo;

namespace QuestionSet {

inline const QString MockExamMode = QStringLiteral("模拟考试");
inline const QString SequentialMode = QStringLiteral("顺序练习");

// The bank condition on Sub (alias s) for the selection of the learner record.
QString bankCondition(const TDriverInfo &driver);
// The questions of that bank a practice set loads: the bank condition, surplus questions
// left out.
QString practiceCondition(const TDriverInfo &driver);

// All columns of the bank's practice questions (IsSurplus false), with an extra condition
// ("and ..." or blank) and chapter order (order 1) or random order.
QString practiceSql(const TDriverInfo &driver, const QString &condition, int order);

// The sequential set: the practice questions in chapter order with the saved answer of
// LastOrderSub as OldMyAnswer (null when none, or always null for a fresh start).
QString sequentialSql(const TDriverInfo &driver, bool withSavedAnswers);

// Fills a new list from every row of the opened query. In the mock exam the options of
// choice questions are shuffled (the answer follows its texts); in sequential practice
// MyAnswer comes from OldMyAnswer.
TSubList LoadSubList(Query &rows, const QString &currentMode, int subjectId);

// The learner's answer is right: not empty and equal to the decoded answer.
bool isRight(const TSub &sub);
// The mark a question shows: "" unanswered, "√" right, "×" wrong.
QString markOf(const TSub &sub);

} // namespace QuestionSet
