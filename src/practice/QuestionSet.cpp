#include "QuestionSet.h"

#include "core/Codec.h"
#include "core/DriverInfo.h"
#include "store/Query.h"
#include "base/Random.h"

namespace QuestionSet {

QString bankCondition(const TDriverInfo &d)
{
    return QStringLiteral(
               "s.ChapterID IN (SELECT e.ChapterID FROM ExamInfo e WHERE e.SubjectID = %1 "
               "AND ((e.CarTypeSubID = %2 AND e.AreaSubID = -1) OR "
               "(e.CarTypeSubID = -1 AND e.AreaSubID = %3)))")
        .arg(d.SubSubID)
        .arg(d.SubCarTypeID)
        .arg(d.SubAreaID);
}

QString practiceCondition(const TDriverInfo &driver)
{
    return bankCondition(driver) + QStringLiteral(" AND s.IsSurplus = false");
}

QString practiceSql(const TDriverInfo &driver, const QString &condition, int order)
{
    return QStringLiteral("SELECT s.* FROM Sub s WHERE ") + practiceCondition(driver) + u' ' +
           condition +
           (order == 1 ? QStringLiteral(" ORDER BY s.ChapterID, s.SubID")
                       : QStringLiteral(" ORDER BY rnd(s.SubID)"));
}

QString sequentialSql(const TDriverInfo &driver, bool withSavedAnswers)
{
    if (!withSavedAnswers)
        return QStringLiteral("SELECT s.*, NULL AS OldMyAnswer FROM Sub s WHERE ") +
               practiceCondition(driver) + QStringLiteral(" ORDER BY s.ChapterID, s.SubID");
    // One join on the saved answers grouped by question, not a look-up per question: the
    // resume table has no index, and a set holds thousands of questions.
    return QStringLiteral(
               "SELECT s.*, l.MyAnswer AS OldMyAnswer FROM Sub s LEFT JOIN (SELECT SubID, "
               "MAX(MyAnswer) AS MyAnswer FROM LastOrderSub GROUP BY SubID) l ON l.SubID = "
               "s.SubID WHERE ") +
           practiceCondition(driver) + QStringLiteral(" ORDER BY s.ChapterID, s.SubID");
}

namespace {

// The options present in a random order; the answer is rebuilt from the texts it named. A
// question with fewer than four options keeps its empty slots last, so none can be chosen.
void shuffle(TSub &sub)
{
    const QString original[4] = {sub.AAnswer, sub.BAnswer, sub.CAnswer, sub.DAnswer};
    QStringList pool;
    for (const QString &text : original)
        if (!text.isEmpty()) pool << text;
    const qsizetype present = pool.size();
    if (present == 0) return;
    QString placed[4];
    for (qsizetype i = 0; i + 1 < present; ++i)
        placed[i] =
            pool.takeAt(static_cast<qsizetype>(Random::bounded(static_cast<quint32>(pool.size()))));
    placed[present - 1] = pool.takeFirst();

    auto textOf = [&](QChar letter) {
        const int k = letter.unicode() - u'A';
        return original[k >= 0 && k < 3 ? k : 3];
    };
    const QString answer = Codec::CodeToStr(sub.SubAnswer);
    QString rebuilt;
    if (sub.SubFormatID == 2) {
        const QString right = textOf(answer.isEmpty() ? QChar(u'D') : answer.at(0));
        qsizetype pos = present - 1;
        for (qsizetype i = 0; i + 1 < present; ++i)
            if (placed[i] == right) {
                pos = i;
                break;
            }
        rebuilt = Codec::StrToCode(QString(QChar(char16_t(u'A' + pos))));
    } else {
        QStringList rightTexts;
        for (QChar c : answer)
            rightTexts << textOf(c);
        for (qsizetype i = 0; i < present; ++i)
            if (rightTexts.contains(placed[i]))
                rebuilt += Codec::StrToCode(QString(QChar(char16_t(u'A' + i))));
    }
    sub.AAnswer = placed[0];
    sub.BAnswer = placed[1];
    sub.CAnswer = placed[2];
    sub.DAnswer = placed[3];
    sub.SubAnswer = rebuilt;
}

} // namespace

TSubList LoadSubList(Query &rows, const QString &currentMode, int subjectId)
{
    TSubList list;
    list.reserve(rows.recordCount() + 1);
    list.append(TSub{});
    const bool hasOld = rows.hasColumn(QStringLiteral("OldMyAnswer"));
    for (rows.first(); !rows.eof(); rows.next()) {
        TSub s;
        s.SubID = rows.asInt(QStringLiteral("SubID"));
        s.SubjectID = subjectId;
        s.ChapterID = rows.asInt(QStringLiteral("ChapterID"));
        s.SubFormatID = rows.asInt(QStringLiteral("SubFormatID"));
        s.SubMark = rows.asText(QStringLiteral("SubMark"));
        s.SubContent = rows.asText(QStringLiteral("SubContent"));
        s.SubContentPic = rows.asText(QStringLiteral("SubContentPic")).trimmed();
        s.SubContentPicType = rows.asText(QStringLiteral("SubContentPicType")).trimmed().toLower();
        s.SubAnswer = rows.asText(QStringLiteral("SubAnswer"));
        if (s.SubFormatID == 2 || s.SubFormatID == 3) {
            s.AAnswer = rows.asText(QStringLiteral("AAnswer"));
            s.BAnswer = rows.asText(QStringLiteral("BAnswer"));
            s.CAnswer = rows.asText(QStringLiteral("CAnswer"));
            s.DAnswer = rows.asText(QStringLiteral("DAnswer"));
            if (currentMode == MockExamMode) shuffle(s);
        }
        s.SubAnalyse = rows.asText(QStringLiteral("SubAnalyse"));
        s.SubAnalysePic = rows.asText(QStringLiteral("SubAnalysePic")).trimmed();
        s.SubAnalysePicType = rows.asText(QStringLiteral("SubAnalysePicType")).trimmed().toLower();
        s.WrongMark = rows.asBool(QStringLiteral("WrongMark"));
        if (hasOld && currentMode == SequentialMode)
            s.MyAnswer = rows.asText(QStringLiteral("OldMyAnswer"));
        list.append(std::move(s));
    }
    rows.first();
    return list;
}

bool isRight(const TSub &sub)
{
    return !sub.MyAnswer.isEmpty() && sub.MyAnswer == Codec::CodeToStr(sub.SubAnswer);
}

QString markOf(const TSub &sub)
{
    if (sub.MyAnswer.isEmpty()) return {};
    return isRight(sub) ? QStringLiteral("√") : QStringLiteral("×");
}

} // namespace QuestionSet
