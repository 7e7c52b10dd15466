#include "PracticeSession.h"

#include "QuestionSet.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "StudyLog.h"

#include <algorithm>

namespace {
const QString Execute = QStringLiteral("execute");
const QString Open = QStringLiteral("open");
} // namespace

bool PracticeSession::finishLoad(bool reportEmpty)
{
    Query &rows = m_ctx.dmMain.adoqSub;
    if (rows.recordCount() == 0) {
        rows.close();
        if (reportEmpty) MessageBox::information(NoQuestionsText);
        return false;
    }
    load(rows);
    rows.close();
    return true;
}

void PracticeSession::load(Query &rows)
{
    SubList = QuestionSet::LoadSubList(rows, CurrentMode, m_ctx.DriverInfo.SubSubID);
    CurrentIndex = count() > 0 ? 1 : 0;
    m_lastAnswerAt = Clock::now();
    recount();
}

bool PracticeSession::OpenQuestionSet(const QString &condition, int order,
                                      const QVariantList &params)
{
    Query &rows = m_ctx.dmMain.adoqSub;
    if (!m_ctx.dmMain.LocalQuery(rows, QuestionSet::practiceSql(m_ctx.DriverInfo, condition, order),
                                 Open, true, params))
        rows.close();
    return finishLoad(true);
}

bool PracticeSession::hasSavedSequentialAnswers()
{
    Query q;
    return m_ctx.dmMain.LocalQuery(
               q,
               QStringLiteral("SELECT SubID FROM LastOrderSub WHERE MyAnswer IS NOT NULL "
                              "AND MyAnswer <> '' AND SubjectID = ? LIMIT 1"),
               Open, true, {m_ctx.DriverInfo.SubSubID}) &&
           q.recordCount() > 0;
}

bool PracticeSession::OpenSequentialSet(bool resume)
{
    TdmMain &dm = m_ctx.dmMain;
    Query &rows = dm.adoqSub;
    if (!resume) {
        Query q;
        dm.LocalQuery(q, QStringLiteral("DROP TABLE LastOrderSub"), Execute, true);
        dm.LocalQuery(
            q,
            QStringLiteral("CREATE TABLE LastOrderSub (SubID INTEGER, MyAnswer VARCHAR(50), "
                           "SubjectID INTEGER)"),
            Execute, true);
        dm.LocalQuery(
            q,
            QStringLiteral("INSERT INTO LastOrderSub (SubID, MyAnswer, SubjectID) SELECT s.SubID, "
                           "NULL, %1 FROM Sub s WHERE ")
                    .arg(m_ctx.DriverInfo.SubSubID) +
                QuestionSet::practiceCondition(m_ctx.DriverInfo) +
                QStringLiteral(" ORDER BY s.ChapterID, s.SubID"),
            Execute, true);
    }
    if (!dm.LocalQuery(rows, QuestionSet::sequentialSql(m_ctx.DriverInfo, resume), Open, true))
        rows.close();
    if (!finishLoad(true)) return false;
    if (resume) {
        for (int i = 1; i <= count(); ++i)
            if (SubList.at(i).MyAnswer.isEmpty()) {
                CurrentIndex = i;
                break;
            }
    }
    return true;
}

PracticeSession::Judged PracticeSession::judge(const QString &answer, bool removeWhenRight)
{
    return judgeAt(CurrentIndex, answer, removeWhenRight);
}

QString PracticeSession::ticks(int index) const
{
    if (index < 1 || index > count()) return {};
    const TSub &q = SubList.at(index);
    return q.Ticked ? *q.Ticked : q.MyAnswer;
}

QString PracticeSession::toggleTick(int index, const QString &letter)
{
    if (index < 1 || index > count()) return {};
    const QString was = ticks(index);
    QString now;
    for (const QChar l : QStringLiteral("ABCD"))
        if (was.contains(l) != (letter == l)) now += l;
    SubList[index].Ticked = now;
    return now;
}

bool PracticeSession::takeTicks(int index, bool removeWhenRight)
{
    if (index < 1 || index > count() || !SubList.at(index).Ticked) return false;
    judgeAt(index, *SubList.at(index).Ticked, removeWhenRight);
    return true;
}

PracticeSession::Judged PracticeSession::judgeAt(int index, const QString &answer,
                                                 bool removeWhenRight)
{
    Judged result;
    if (index < 1 || index > count()) return result;
    TSub &q = SubList[index];
    q.Ticked.reset();
    const bool wasCounted = !q.MyAnswer.isEmpty();
    const bool wasRight = QuestionSet::isRight(q);
    q.MyAnswer = answer;
    TdmMain &dm = m_ctx.dmMain;
    Query cmd;
    if (CurrentMode == QuestionSet::SequentialMode) {
        // A question the resumed run did not hold (the class or region changed since) has
        // no row yet: it gets one, so its answer is there at the next resume.
        if (dm.LocalQuery(cmd,
                          QStringLiteral("UPDATE LastOrderSub SET MyAnswer = ? WHERE SubID = ?"),
                          Execute, false, {answer, q.SubID}) &&
            cmd.rowsChanged() == 0)
            dm.LocalQuery(
                cmd,
                QStringLiteral(
                    "INSERT INTO LastOrderSub (SubID, MyAnswer, SubjectID) VALUES (?, ?, ?)"),
                Execute, false, {q.SubID, answer, q.SubjectID});
    }
    result.right = QuestionSet::isRight(q);
    if (!result.right) {
        setWrongMark(index, true);
        result.sound = QStringLiteral("WrongSound");
    } else {
        if (removeWhenRight) setWrongMark(index, false);
        result.sound = QStringLiteral("RightSound");
    }
    const QDateTime now = Clock::now();
    const qint64 took = m_lastAnswerAt.isValid() ? m_lastAnswerAt.secsTo(now) : 0;
    m_lastAnswerAt = now;
    // The study log keeps every answer given (an empty multiple-choice confirmation is none).
    if (!answer.isEmpty() &&
        StudyLog::recordAnswer(dm, {q.SubID, q.SubjectID, CurrentMode, result.right, now,
                                    static_cast<int>(std::clamp<qint64>(took, 0, StudyLog::MaxSecondsPerAnswer))})
            .leftBook)
        q.WrongMark = false;
    m_answered += (!answer.isEmpty() ? 1 : 0) - (wasCounted ? 1 : 0);
    m_right += (result.right ? 1 : 0) - (wasRight ? 1 : 0);
    return result;
}

bool PracticeSession::setWrongMark(int index, bool on)
{
    if (index < 1 || index > count()) return false;
    Query cmd;
    if (!m_ctx.dmMain.LocalQuery(cmd,
                                 QStringLiteral("UPDATE Sub SET WrongMark = ? WHERE SubID = ?"),
                                 Execute, false, {on, SubList.at(index).SubID}))
        return false;
    SubList[index].WrongMark = on;
    return true;
}

bool PracticeSession::clearWrongBook()
{
    Query cmd;
    if (!m_ctx.dmMain.LocalQuery(
            cmd, QStringLiteral("UPDATE Sub SET WrongMark = false WHERE WrongMark = true"), Execute,
            false))
        return false;
    for (int i = 1; i <= count(); ++i)
        SubList[i].WrongMark = false;
    return true;
}

void PracticeSession::recount()
{
    m_answered = m_right = 0;
    for (int i = 1; i <= count(); ++i) {
        if (SubList.at(i).MyAnswer.isEmpty()) continue;
        ++m_answered;
        m_right += QuestionSet::isRight(SubList.at(i)) ? 1 : 0;
    }
}

QString PracticeSession::rateText() const
{
    const double rate = m_answered > 0 ? 100.0 * m_right / m_answered : 0.0;
    return QStringLiteral("正确率：") + QString::number(rate, 'f', 2) + u'%';
}

QString PracticeSession::countText() const
{
    return QStringLiteral("正确/答题：%1/%2").arg(m_right).arg(m_answered);
}
