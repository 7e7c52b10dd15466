#pragma once

#include "TSub.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

class AppContext;

// The practice state shared by the practice page, the mock exam and the simulation window:
// the question set, the question on screen and the mode, with loading and judging.
class PracticeSession
{
public:
    static inline const QString NoQuestionsText = QStringLiteral("没有相关试题，请重新选择！");

    explicit PracticeSession(AppContext &context) : m_ctx(context) {}

    TSubList SubList{TSub{}};
    qint32 CurrentIndex = 0;
    QString CurrentMode;

    int count() const { return static_cast<int>(SubList.size()) - 1; }
    TSub &current() { return SubList[CurrentIndex]; }

    // The bank's practice questions with an extra condition ("and ..." built from numbers
    // only, or blank; texts go in params, bound to its "?"), chapter order (1) or random
    // order. False, with the message, when there is none; the previous set is kept then.
    bool OpenQuestionSet(const QString &condition, int order, const QVariantList &params = {});
    // The sequential set, resumed from the saved answers or started afresh.
    bool OpenSequentialSet(bool resume);
    // Saved sequential answers of the current subject exist.
    bool hasSavedSequentialAnswers();
    // Replaces the set with the rows of an opened query (exam papers); CurrentIndex 1.
    void load(class Query &rows);

    struct Judged
    {
        bool right = false;
        QString sound; // "RightSound" or "WrongSound"
    };
    // Records the answer of the current question and judges it.
    Judged judge(const QString &answer, bool removeWhenRight);
    // The same for question index; pending ticks of it are dropped.
    Judged judgeAt(int index, const QString &answer, bool removeWhenRight);

    // Multiple choice. Ticks are pending until taken: by "确定" in every mode, and in an
    // exam also on leaving the question and at hand-in. Pending ticks survive leaving.
    // Toggles a letter ("A".."D") and returns the letters now ticked, in A to D order.
    QString toggleTick(int index, const QString &letter);
    // The letters ticked on question index: the pending ones, else the answer.
    QString ticks(int index) const;
    // Takes pending ticks of question index as its answer and judges them; false when
    // none were pending.
    bool takeTicks(int index, bool removeWhenRight);
    // Puts a question into the wrong-question book or takes it out; false when the
    // database refused (the in-memory mark then stays).
    bool setWrongMark(int index, bool on);
    // Empties the wrong-question book of every bank and subject; false when the database
    // refused.
    bool clearWrongBook();

    int answered() const { return m_answered; }
    int right() const { return m_right; }
    QString rateText() const;  // "正确率：66.67%"
    QString countText() const; // "正确/答题：2/3"

private:
    bool finishLoad(bool reportEmpty);
    void recount();

    AppContext &m_ctx;
    QDateTime m_lastAnswerAt; // the load or the previous answer: what the next answer took
    int m_answered = 0;
    int m_right = 0;
};
