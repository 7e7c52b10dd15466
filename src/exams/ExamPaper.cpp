#include "ExamPaper.h"

#include "BankRules.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/Codec.h"
#include "core/MessageBox.h"
#include "practice/PracticeSession.h"
#include "practice/QuestionSet.h"
#include "practice/StudyLog.h"

#include <QMap>
#include <QSet>

#include <array>

namespace ExamPaper {

namespace {

const QString Open = QStringLiteral("open");
const QString Execute = QStringLiteral("execute");
const char *const CurColumns[3] = {"JudgeCurCount", "OneCurCount", "MoreCurCount"};

// A random draw of unused questions; `exclude` is an extra condition on s.SubID.
QString draw(int chapter, int format, int count, const QString &exclude = {})
{
    return QStringLiteral("SELECT SubID FROM (SELECT s.SubID FROM Sub s WHERE s.ChapterID = %1 "
                          "AND s.SubFormatID = %2 AND s.IsSurplus = false AND s.SubID NOT IN "
                          "(SELECT f.SubID FROM FinishedSub f WHERE f.ChapterID = %1)%4 "
                          "ORDER BY rnd(s.SubID) LIMIT %3)")
        .arg(chapter)
        .arg(format)
        .arg(count)
        .arg(exclude);
}

} // namespace

QList<TChapter> quotaRows(AppContext &ctx)
{
    const TDriverInfo &d = ctx.DriverInfo;
    Query q;
    QList<TChapter> rows;
    if (!ctx.dmMain.LocalQuery(
            q,
            QStringLiteral(
                "SELECT e.ChapterID, c.ChapterMark, e.JudgeCount, e.OneCount, e.MoreCount, "
                "e.JudgeCurCount, e.OneCurCount, e.MoreCurCount, e.JudgeFactCount, "
                "e.OneFactCount, e.MoreFactCount FROM ExamInfo e INNER JOIN Chapter c ON "
                "c.ChapterID = e.ChapterID WHERE e.SubjectID = ? AND ((e.CarTypeSubID = ? AND "
                "e.AreaSubID = -1) OR (e.CarTypeSubID = -1 AND e.AreaSubID = ?)) "
                "ORDER BY e.ChapterID"),
            Open, false, {d.SubSubID, d.SubCarTypeID, d.SubAreaID}))
        return rows;
    for (; !q.eof(); q.next()) {
        TChapter c;
        c.ChapterID = q.asInt(QStringLiteral("ChapterID"));
        c.ChapterMark = q.asText(QStringLiteral("ChapterMark"));
        c.JudgeCount = q.asInt(QStringLiteral("JudgeCount"));
        c.OneCount = q.asInt(QStringLiteral("OneCount"));
        c.MoreCount = q.asInt(QStringLiteral("MoreCount"));
        c.JudgeCurCount = q.asInt(QStringLiteral("JudgeCurCount"));
        c.OneCurCount = q.asInt(QStringLiteral("OneCurCount"));
        c.MoreCurCount = q.asInt(QStringLiteral("MoreCurCount"));
        c.JudgeFactCount = q.asInt(QStringLiteral("JudgeFactCount"));
        c.OneFactCount = q.asInt(QStringLiteral("OneFactCount"));
        c.MoreFactCount = q.asInt(QStringLiteral("MoreFactCount"));
        rows.append(c);
    }
    return rows;
}

QString paperSql(const QList<TChapter> &rows, int areaId, int subjectId)
{
    QStringList quota;
    for (const TChapter &c : rows) {
        const int counts[3] = {c.JudgeCount, c.OneCount, c.MoreCount};
        for (int f = 0; f < 3; ++f)
            if (counts[f] > 0) quota << draw(c.ChapterID, f + 1, counts[f]);
    }
    // The regional extras draw from what the quota draw left; the quota draw is evaluated
    // once (materialized), so the extras see the same questions the paper holds.
    const QString left =
        quota.isEmpty() ? QString() : QStringLiteral(" AND s.SubID NOT IN (SELECT SubID FROM q)");
    QStringList parts;
    if (!quota.isEmpty()) parts << QStringLiteral("SELECT SubID FROM q");
    const RegionalExtra x = regionalExtra(areaId, subjectId);
    if (x.judge > 0) parts << draw(x.chapter, 1, x.judge, left);
    if (x.single > 0) parts << draw(x.chapter, 2, x.single, left);
    if (parts.isEmpty()) return {};
    const QString with = quota.isEmpty()
                             ? QString()
                             : QStringLiteral("WITH q AS MATERIALIZED (") +
                                   quota.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") ");
    return with + QStringLiteral("SELECT s.* FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") d INNER JOIN Sub s ON s.SubID = d.SubID ORDER BY s.SubFormatID, "
                          "s.ChapterID");
}

bool GeneratePaper(AppContext &ctx, PracticeSession &session, QObject *owner)
{
    const QList<TChapter> rows = quotaRows(ctx);
    // What the whole paper takes of each chapter and format: its quotas and the region's
    // extras (which draw from what the quotas leave), so a rotation is reset before the
    // paper would come out short.
    QMap<int, std::array<int, 3>> need;
    for (const TChapter &c : rows) {
        std::array<int, 3> &n = need[c.ChapterID];
        n[0] += c.JudgeCount;
        n[1] += c.OneCount;
        n[2] += c.MoreCount;
    }
    const RegionalExtra x = regionalExtra(ctx.DriverInfo.SubAreaID, ctx.DriverInfo.SubSubID);
    if (need.contains(x.chapter)) {
        need[x.chapter][0] += x.judge;
        need[x.chapter][1] += x.single;
    }
    Query cmd;
    QSet<int> checked;
    for (const TChapter &c : rows) {
        if (checked.contains(c.ChapterID)) continue;
        checked.insert(c.ChapterID);
        const std::array<int, 3> &count = need[c.ChapterID];
        const int cur[3] = {c.JudgeCurCount, c.OneCurCount, c.MoreCurCount};
        const int fact[3] = {c.JudgeFactCount, c.OneFactCount, c.MoreFactCount};
        for (int f = 0; f < 3; ++f) {
            if (fact[f] - cur[f] >= count[f]) continue;
            ctx.dmMain.LocalQuery(
                cmd,
                QStringLiteral("DELETE FROM FinishedSub WHERE ChapterID = ? AND SubFormatID = ?"),
                Execute, true, {c.ChapterID, f + 1});
            ctx.dmMain.LocalQuery(cmd,
                                  QStringLiteral("UPDATE ExamInfo SET %1 = 0 WHERE ChapterID = ?")
                                      .arg(QLatin1String(CurColumns[f])),
                                  Execute, true, {c.ChapterID});
        }
    }
    const QString sql = paperSql(rows, ctx.DriverInfo.SubAreaID, ctx.DriverInfo.SubSubID);
    Query &paper = ctx.dmMain.adoqSub;
    paper.close();
    if (!sql.isEmpty() && !ctx.dmMain.LocalQuery(paper, sql, Open, true)) paper.close();
    session.load(paper);
    paper.close();
    if (session.count() > 0) return true;
    MessageBox::information(PracticeSession::NoQuestionsText, owner);
    return false;
}

void RecordPaper(AppContext &ctx, const TSubList &paper,
                 const std::function<void()> &processEvents)
{
    TdmMain &dm = ctx.dmMain;
    Query cmd;
    const bool inTransaction = dm.adocLocal.transaction("BEGIN");
    for (const char *sql :
         {"CREATE TABLE FinishedSubTemp AS SELECT * FROM FinishedSub", "DROP TABLE FinishedSub",
          "CREATE TABLE FinishedSub AS SELECT * FROM FinishedSubTemp",
          "DROP TABLE FinishedSubTemp"})
        dm.LocalQuery(cmd, QString::fromLatin1(sql), Execute, false);
    const TSubList list = paper; // the loop may process events
    QSet<qint32> recorded;                      // each question once
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (processEvents) processEvents();
        const TSub &q = list.at(i);
        if (recorded.contains(q.SubID)) continue;
        recorded.insert(q.SubID);
        dm.LocalQuery(
            cmd,
            QStringLiteral(
                "INSERT INTO FinishedSub (ChapterID, SubID, SubFormatID) VALUES (?, ?, ?)"),
            Execute, false, {q.ChapterID, q.SubID, q.SubFormatID});
        const char *column = CurColumns[q.SubFormatID == 1 ? 0 : q.SubFormatID == 2 ? 1 : 2];
        dm.LocalQuery(cmd,
                      QStringLiteral("UPDATE ExamInfo SET %1 = %1 + 1 WHERE ChapterID = ?")
                          .arg(QLatin1String(column)),
                      Execute, false, {q.ChapterID});
    }
    if (inTransaction) dm.adocLocal.transaction("COMMIT");
}

int Score(const TSubList &list, int subSubId)
{
    int right = 0;
    for (qsizetype i = 1; i < list.size(); ++i)
        right += QuestionSet::isRight(list.at(i)) ? 1 : 0;
    return right * examRules(subSubId).pointsEach;
}

int secondsLeft(const QString &label)
{
    const qsizetype colon = label.indexOf(u':');
    if (colon < 0) return 0;
    return label.left(colon).toInt() * 60 + label.mid(colon + 1).toInt();
}

std::optional<QString> tick(const QString &label)
{
    const int left = secondsLeft(label) - 1;
    if (left <= 0) return std::nullopt;
    return QString::asprintf("%.2d:%.2d", left / 60, left % 60);
}

int useTime(const QString &label, int fullSeconds)
{
    return fullSeconds - (label.left(2).toInt() * 60 + label.mid(3, 2).toInt());
}

bool SaveGrade(AppContext &ctx, const QString &kind, int score, const QString &timeLabel)
{
    const TDriverInfo &d = ctx.DriverInfo;
    const ExamRules &rules = examRules(d.SubSubID);
    const QDateTime now = Clock::now();
    const int used = useTime(timeLabel, rules.seconds());
    Query cmd;
    const bool saved = ctx.dmMain.LocalQuery(
        cmd,
        QStringLiteral(
            "INSERT INTO EmpGrade (EmpID, EmpName, SubName, UseTime, Mark, ReferDate, IsRefer) "
            "VALUES (?, ?, ?, ?, ?, ?, false)"),
        Execute, true,
        {d.ID, d.Name, rules.subject(), used, score, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    // The study history keeps the exam after its grade row is uploaded and deleted.
    StudyLog::recordExam(ctx.dmMain, d.SubSubID, kind, score, used, now);
    return saved;
}

} // namespace ExamPaper
