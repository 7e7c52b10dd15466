#include "StudyProgress.h"

#include "core/DriverInfo.h"
#include "core/TdmMain.h"
#include "practice/QuestionSet.h"

#include <QHash>

namespace StudyProgress {

namespace {
const QString Open = QStringLiteral("open");
} // namespace

QList<FormCount> formCounts(TdmMain &dm)
{
    QList<FormCount> r;
    QHash<QPair<int, int>, qsizetype> at;
    Query q;
    if (!dm.LocalQuery(
            q,
            QStringLiteral("SELECT ChapterID, SubFormatID, COUNT(*) AS questions FROM Sub "
                           "WHERE IsSurplus = false GROUP BY ChapterID, SubFormatID"),
            Open, false))
        return r;
    for (; !q.eof(); q.next()) {
        const FormCount f{q.asInt(QStringLiteral("ChapterID")),
                          q.asInt(QStringLiteral("SubFormatID")),
                          q.asInt(QStringLiteral("questions"))};
        at.insert({f.chapterId, f.form}, r.size());
        r.append(f);
    }
    // The latest answer of each question: the row with its largest AnswerID (the index on
    // SubID, AnswerID, IsRight answers this without reading the table).
    if (!dm.LocalQuery(
            q,
            QStringLiteral(
                "SELECT s.ChapterID, s.SubFormatID, COUNT(*) AS seen, TOTAL(l.IsRight) AS nright "
                "FROM (SELECT SubID, IsRight, MAX(AnswerID) FROM AnswerLog GROUP BY SubID) l "
                "INNER JOIN Sub s ON s.SubID = l.SubID WHERE s.IsSurplus = false "
                "GROUP BY s.ChapterID, s.SubFormatID"),
            Open, false))
        return r;
    for (; !q.eof(); q.next()) {
        const auto it = at.constFind(
            {q.asInt(QStringLiteral("ChapterID")), q.asInt(QStringLiteral("SubFormatID"))});
        if (it == at.constEnd()) continue;
        r[*it].seen = q.asInt(QStringLiteral("seen"));
        r[*it].right = q.asInt(QStringLiteral("nright"));
    }
    return r;
}

Progress load(TdmMain &dm, const TDriverInfo &driver)
{
    Progress p;
    Query q;
    if (dm.LocalQuery(
            q,
            QStringLiteral(
                "SELECT s.ChapterID, s.ChapterMark, s.ChapterName FROM Chapter s WHERE ") +
                QuestionSet::bankCondition(driver) + QStringLiteral(" ORDER BY s.ChapterID"),
            Open, false))
        for (; !q.eof(); q.next())
            p.chapters.append(Chapter{q.asInt(QStringLiteral("ChapterID")),
                                      q.asText(QStringLiteral("ChapterMark")),
                                      q.asText(QStringLiteral("ChapterName"))});
    QHash<int, qsizetype> at;
    for (qsizetype i = 0; i < p.chapters.size(); ++i)
        at.insert(p.chapters.at(i).chapterId, i);
    for (const FormCount &f : formCounts(dm)) {
        const auto it = at.constFind(f.chapterId);
        if (it == at.constEnd()) continue;
        Chapter &c = p.chapters[*it];
        c.questions += f.questions;
        c.seen += f.seen;
        c.right += f.right;
        p.questions += f.questions;
        p.seen += f.seen;
        p.right += f.right;
    }

    const QString subName =
        driver.SubSubID == 3 ? QStringLiteral("科目四") : QStringLiteral("科目一");
    if (dm.LocalQuery(
            q,
            QStringLiteral(
                "SELECT COUNT(*) AS n, TOTAL(CASE WHEN Mode = ? THEN 0 ELSE Seconds END) AS t "
                "FROM AnswerLog WHERE SubjectID = ?"),
            Open, false, {QuestionSet::MockExamMode, driver.SubSubID})) {
        p.answers = q.asInt(QStringLiteral("n"));
        p.practiceSeconds = q.asInt64(QStringLiteral("t"));
    }
    // The history keeps exams after their grade rows were uploaded and deleted; grade rows
    // from before the history existed join in.
    if (dm.LocalQuery(
            q,
            QStringLiteral(
                "SELECT TakenAt, Mark, UseTime, Kind FROM ExamHistory WHERE SubjectID = ? "
                "UNION ALL SELECT g.ReferDate, g.Mark, g.UseTime, '' FROM EmpGrade g "
                "WHERE g.SubName = ? AND NOT EXISTS (SELECT 1 FROM ExamHistory h WHERE "
                "h.SubjectID = ? AND h.TakenAt = g.ReferDate AND h.Mark = g.Mark) "
                "ORDER BY 1"),
            Open, false, {driver.SubSubID, subName, driver.SubSubID}))
        for (; !q.eof(); q.next()) {
            Exam e{QDateTime::fromString(q.asText(QStringLiteral("TakenAt")),
                                         QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                   q.asInt(QStringLiteral("Mark")), q.asInt(QStringLiteral("UseTime")),
                   q.asText(QStringLiteral("Kind"))};
            p.examSeconds += e.useTime;
            p.exams.append(e);
        }
    return p;
}

} // namespace StudyProgress
