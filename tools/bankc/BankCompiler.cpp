#include "BankCompiler.h"

#include "core/Codec.h"
#include "core/Database.h"
#include "core/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <optional>

namespace {

constexpr int Forms = 3; // judge, single, multi
const char *const FormNames[Forms] = {"judge", "single", "multi"};

struct Chapter
{
    int id = 0;
    QString mark, name, desc, shortDesc;
    int region = 0;
};

struct Question
{
    QString file;
    int id = 0, chapter = 0, form = 0, difficulty = 0, topic = 0;
    QString mark, stem, answer, explain, pic, picType, explainPic, explainPicType;
    QStringList options;
    bool surplus = false;
};

struct QuotaRow
{
    int chapter = 0, subject = 0, carType = -1, area = -1;
    std::array<int, Forms> count{};
};

class Compiler
{
public:
    explicit Compiler(const BankCompileOptions &o) : m_opt(o), m_dir(o.sourceDir) {}

    BankCompileResult run()
    {
        loadLookups();
        loadChapters();
        loadAreas();
        loadQuotas();
        const QStringList files =
            QDir(m_dir.filePath(QStringLiteral("questions")))
                .entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &f : files)
            loadQuestions(QStringLiteral("questions/") + f);
        if (m_result.errors.isEmpty())
            checkQuotas();
        if (m_result.errors.isEmpty())
            write();
        m_result.ok = m_result.errors.isEmpty();
        return m_result;
    }

private:
    void fail(const QString &file, const QString &entry, const QString &what)
    {
        m_result.errors.append(file + QStringLiteral(": ") +
                               (entry.isEmpty() ? QString() : entry + QStringLiteral(": ")) + what);
    }

    std::optional<QJsonObject> readJson(const QString &name)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            fail(name, {}, QStringLiteral("cannot be read"));
            return std::nullopt;
        }
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            fail(name, {},
                 QStringLiteral("not a JSON object (%1 at offset %2)")
                     .arg(err.errorString())
                     .arg(err.offset));
            return std::nullopt;
        }
        return doc.object();
    }

    void loadLookups()
    {
        const auto o = readJson(QStringLiteral("lookups.json"));
        if (!o)
            return;
        for (const char *table : {"SubFormat", "SubHardEasy", "SubType"}) {
            const QString t = QString::fromLatin1(table);
            QStringList names;
            for (const auto &v : o->value(t).toArray())
                names.append(v.toString());
            if (names.isEmpty())
                fail(QStringLiteral("lookups.json"), t, QStringLiteral("no names"));
            m_lookups.insert(t, names);
        }
    }

    void loadChapters()
    {
        const QString file = QStringLiteral("chapters.json");
        const auto o = readJson(file);
        if (!o)
            return;
        for (const auto &v : o->value(QStringLiteral("chapters")).toArray()) {
            const QJsonObject c = v.toObject();
            Chapter ch;
            ch.id = c.value(QStringLiteral("id")).toInt();
            ch.mark = c.value(QStringLiteral("mark")).toString();
            ch.name = c.value(QStringLiteral("name")).toString();
            ch.desc = c.value(QStringLiteral("desc")).toString();
            ch.shortDesc = c.value(QStringLiteral("shortDesc")).toString();
            ch.region = c.value(QStringLiteral("region")).toInt();
            const QString entry = QStringLiteral("chapter %1").arg(ch.id);
            if (ch.id <= 0 || ch.name.isEmpty())
                fail(file, entry, QStringLiteral("needs an id and a name"));
            else if (m_chapters.contains(ch.id))
                fail(file, entry, QStringLiteral("duplicate chapter id"));
            else if (ch.region && !ch.desc.contains(QStringLiteral("地区法规专题")))
                fail(file, entry, QStringLiteral("a regional chapter's desc must contain \"地区法规专题\""));
            else
                m_chapters.insert(ch.id, ch);
        }
    }

    void loadAreas()
    {
        const QString file = QStringLiteral("areas.json");
        const auto o = readJson(file);
        if (!o)
            return;
        int expected = 1;
        for (const auto &v : o->value(QStringLiteral("areas")).toArray()) {
            const QJsonObject a = v.toObject();
            const int id = a.value(QStringLiteral("id")).toInt();
            if (id != expected++)
                fail(file, QStringLiteral("area %1").arg(id), QStringLiteral("ids must run from 1 without gaps"));
            m_areas.append(a.value(QStringLiteral("name")).toString());
        }
    }

    void loadQuotas()
    {
        const QString file = QStringLiteral("quotas.json");
        const auto o = readJson(file);
        if (!o)
            return;
        const QJsonObject sizes = o->value(QStringLiteral("paperSize")).toObject();
        for (auto it = sizes.begin(); it != sizes.end(); ++it)
            m_paperSize.insert(it.key().toInt(), it.value().toInt());
        m_minPapers = m_opt.minPapers >= 0 ? m_opt.minPapers
                                           : o->value(QStringLiteral("minPapers")).toInt(1);
        int n = 0;
        for (const auto &v : o->value(QStringLiteral("examInfo")).toArray()) {
            const QJsonObject r = v.toObject();
            QuotaRow q;
            q.chapter = r.value(QStringLiteral("chapter")).toInt();
            q.subject = r.value(QStringLiteral("subject")).toInt();
            q.carType = r.value(QStringLiteral("carType")).toInt(-1);
            q.area = r.value(QStringLiteral("area")).toInt(-1);
            for (int f = 0; f < Forms; ++f)
                q.count[f] = r.value(QString::fromLatin1(FormNames[f])).toInt();
            const QString entry = QStringLiteral("examInfo row %1 (chapter %2)").arg(++n).arg(q.chapter);
            if (!m_chapters.contains(q.chapter))
                fail(file, entry, QStringLiteral("unknown chapter"));
            else if (!m_paperSize.contains(q.subject))
                fail(file, entry, QStringLiteral("unknown subject %1").arg(q.subject));
            else if ((q.carType == -1) == (q.area == -1))
                fail(file, entry, QStringLiteral("needs either a vehicle class or a region, not both"));
            else if ((q.carType != -1 && (q.carType < 1 || q.carType > 3)) ||
                     (q.area != -1 && (q.area < 1 || q.area > 32)))
                fail(file, entry, QStringLiteral("vehicle class 1-3 or region 1-32"));
            else if (*std::min_element(q.count.begin(), q.count.end()) < 0)
                fail(file, entry, QStringLiteral("negative count"));
            else
                m_quotas.append(q);
        }
    }

    void loadQuestions(const QString &file)
    {
        const auto o = readJson(file);
        if (!o)
            return;
        static const QRegularExpression picName(QStringLiteral("^[A-Za-z0-9_]+$"));
        int index = 0;
        for (const auto &v : o->value(QStringLiteral("questions")).toArray()) {
            ++index;
            const QJsonObject j = v.toObject();
            Question q;
            q.file = file;
            q.id = j.value(QStringLiteral("id")).toInt();
            q.chapter = j.value(QStringLiteral("chapter")).toInt();
            const QString form = j.value(QStringLiteral("form")).toString();
            q.form = form == u"judge" ? 1 : form == u"single" ? 2 : form == u"multi" ? 3 : 0;
            q.mark = j.value(QStringLiteral("mark")).toString();
            q.stem = j.value(QStringLiteral("stem")).toString().trimmed();
            q.answer = j.value(QStringLiteral("answer")).toString();
            q.explain = j.value(QStringLiteral("explain")).toString().trimmed();
            q.pic = j.value(QStringLiteral("pic")).toString();
            q.picType = j.value(QStringLiteral("picType")).toString();
            q.explainPic = j.value(QStringLiteral("explainPic")).toString();
            q.explainPicType = j.value(QStringLiteral("explainPicType")).toString();
            q.difficulty = j.value(QStringLiteral("difficulty")).toInt();
            q.topic = j.value(QStringLiteral("topic")).toInt();
            q.surplus = j.value(QStringLiteral("surplus")).toBool();
            for (const auto &opt : j.value(QStringLiteral("options")).toArray())
                q.options.append(opt.toString().trimmed());

            const QString entry = q.id > 0 ? QStringLiteral("question %1").arg(q.id)
                                           : QStringLiteral("entry %1").arg(index);
            auto bad = [&](const QString &what) { fail(file, entry, what); };
            if (q.id <= 0) {
                bad(QStringLiteral("needs a positive id"));
                continue;
            }
            if (m_ids.contains(q.id)) {
                bad(QStringLiteral("duplicate SubID (also in %1)").arg(m_ids.value(q.id)));
                continue;
            }
            m_ids.insert(q.id, file);
            if (!m_chapters.contains(q.chapter)) {
                bad(QStringLiteral("unknown chapter %1").arg(q.chapter));
                continue;
            }
            if (q.form == 0) {
                bad(QStringLiteral("form must be judge, single or multi"));
                continue;
            }
            if (q.stem.isEmpty() || q.explain.isEmpty()) {
                bad(QStringLiteral("needs a stem and an explanation"));
                continue;
            }
            if (!checkAnswer(q, bad))
                continue;
            if (q.difficulty < 1 || q.difficulty > m_lookups.value(QStringLiteral("SubHardEasy")).size())
                bad(QStringLiteral("difficulty %1 is not in SubHardEasy").arg(q.difficulty));
            if (q.topic < 1 || q.topic > m_lookups.value(QStringLiteral("SubType")).size())
                bad(QStringLiteral("topic %1 is not in SubType").arg(q.topic));
            for (const QString &p : {q.pic, q.explainPic})
                if (!p.isEmpty() && !picName.match(p).hasMatch())
                    bad(QStringLiteral("picture name \"%1\" may hold only letters, digits and _").arg(p));
            if (!q.pic.isEmpty() && q.picType.isEmpty())
                bad(QStringLiteral("picture without picType"));
            if (!m_opt.artDir.isEmpty()) {
                // Pictures are drawn as <name>.svg, animations ("swf") as <name>.anim.svg.
                const QDir art(m_opt.artDir);
                const QString pics[2][2] = {{q.pic, q.picType}, {q.explainPic, q.explainPicType}};
                for (const auto &pic : pics) {
                    if (pic[0].isEmpty())
                        continue;
                    const bool animation = pic[1].compare(u"swf", Qt::CaseInsensitive) == 0;
                    const QString file = pic[0] + (animation ? QStringLiteral(".anim.svg") : QStringLiteral(".svg"));
                    if (!QFileInfo::exists(art.filePath(file)))
                        bad(QStringLiteral("picture \"%1\" has no drawing %2").arg(pic[0], file));
                }
            }
            for (const QString &t : QStringList{q.stem, q.explain} + q.options)
                if (!Codec::fitsGbk(t)) {
                    bad(QStringLiteral("text with characters outside GBK: %1").arg(t.left(20)));
                    break;
                }
            const QString stemKey = q.stem;
            if (m_stems.contains(stemKey))
                bad(QStringLiteral("same stem as question %1").arg(m_stems.value(stemKey)));
            m_stems.insert(stemKey, q.id);
            m_questions.append(q);
        }
    }

    template <typename Bad> bool checkAnswer(const Question &q, Bad bad)
    {
        if (q.form == 1) {
            if (!q.options.isEmpty()) {
                bad(QStringLiteral("a judgement question has no options"));
                return false;
            }
            if (q.answer != u"对" && q.answer != u"错") {
                bad(QStringLiteral("judgement answer must be 对 or 错, not \"%1\"").arg(q.answer));
                return false;
            }
            return true;
        }
        if (q.options.size() < 2 || q.options.size() > 4) {
            bad(QStringLiteral("a choice question needs 2 to 4 options"));
            return false;
        }
        for (const QString &o : q.options)
            if (o.isEmpty()) {
                bad(QStringLiteral("empty option"));
                return false;
            }
        if (q.answer.isEmpty() || (q.form == 2 && q.answer.size() != 1) ||
            (q.form == 3 && q.answer.size() < 2)) {
            bad(QStringLiteral("answer \"%1\" does not fit a %2 question")
                    .arg(q.answer, QString::fromLatin1(FormNames[q.form - 1])));
            return false;
        }
        QChar previous;
        for (const QChar c : q.answer) {
            const int k = c.unicode() - 'A';
            if (k < 0 || k >= q.options.size()) {
                bad(QStringLiteral("answer \"%1\" is not among the options").arg(q.answer));
                return false;
            }
            if (!previous.isNull() && c <= previous) {
                bad(QStringLiteral("answer letters \"%1\" must be in A-D order").arg(q.answer));
                return false;
            }
            previous = c;
        }
        return true;
    }

    // Stock per chapter and form, surplus questions left out.
    int stock(int chapter, int form) const { return m_stock.value(chapter * 10 + form); }

    void checkQuotas()
    {
        const QString file = QStringLiteral("quotas.json");
        for (const Question &q : m_questions)
            if (!q.surplus)
                ++m_stock[q.chapter * 10 + q.form];
        QMap<int, int> demand; // chapter*10+form -> most one paper draws there
        for (auto it = m_paperSize.begin(); it != m_paperSize.end(); ++it) {
            const int subject = it.key();
            for (int car = 1; car <= 3; ++car)
                for (int area = 1; area <= 32; ++area) {
                    const QString sel = QStringLiteral("vehicle class %1, subject %2, region %3")
                                            .arg(car)
                                            .arg(subject)
                                            .arg(area);
                    QMap<int, int> need;
                    QSet<int> seen;
                    int total = 0;
                    for (const QuotaRow &r : m_quotas) {
                        if (r.subject != subject ||
                            !((r.carType == car && r.area == -1) || (r.carType == -1 && r.area == area)))
                            continue;
                        if (seen.contains(r.chapter))
                            fail(file, sel, QStringLiteral("chapter %1 has two matching rows").arg(r.chapter));
                        seen.insert(r.chapter);
                        for (int f = 0; f < Forms; ++f) {
                            need[r.chapter * 10 + f + 1] += r.count[f];
                            total += r.count[f];
                        }
                    }
                    const RegionalExtra x = regionalExtra(area, subject);
                    if (x.chapter) {
                        need[x.chapter * 10 + 1] += x.judge;
                        need[x.chapter * 10 + 2] += x.single;
                        total += x.judge + x.single;
                    }
                    if (total != it.value())
                        fail(file, sel,
                             QStringLiteral("a paper holds %1 questions, not %2")
                                 .arg(total)
                                 .arg(it.value()));
                    for (auto n = need.begin(); n != need.end(); ++n)
                        demand[n.key()] = std::max(demand.value(n.key()), n.value());
                }
        }
        for (auto d = demand.begin(); d != demand.end(); ++d) {
            const int chapter = d.key() / 10, form = d.key() % 10;
            const int needed = d.value() * m_minPapers;
            if (d.value() > 0 && stock(chapter, form) < needed)
                fail(file, QStringLiteral("chapter %1 %2").arg(chapter).arg(QString::fromLatin1(FormNames[form - 1])),
                     QStringLiteral("stock %1 is below the %2 that %3 paper(s) draw")
                         .arg(stock(chapter, form))
                         .arg(needed)
                         .arg(m_minPapers));
        }
    }

    QString schema() const
    {
        QFile f(QStringLiteral(":/bankc/schema.sql"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    bool exec(Database &db, const QString &sql, const QVariantList &params)
    {
        Query q;
        if (db.run(q, sql, params, false))
            return true;
        fail(m_opt.outFile, {}, QStringLiteral("database error: %1").arg(q.lastError()));
        return false;
    }

    void write()
    {
        const QString tmp = m_opt.outFile + QStringLiteral(".part");
        QFile::remove(tmp);
        QDir().mkpath(QFileInfo(m_opt.outFile).absolutePath());
        bool ok = true;
        {
            Database db;
            if (!db.open(tmp, true) || !db.runScript(schema()) || !db.transaction("BEGIN")) {
                fail(m_opt.outFile, {}, QStringLiteral("cannot be written: %1").arg(db.lastError()));
                QFile::remove(tmp);
                return;
            }
            const char *tables[] = {"SubFormat", "SubHardEasy", "SubType"};
            for (const char *t : tables) {
                const QString table = QString::fromLatin1(t);
                const QStringList names = m_lookups.value(table);
                for (int i = 0; i < names.size() && ok; ++i)
                    ok = exec(db, QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), {i + 1, names.at(i)});
            }
            for (int i = 0; i < m_areas.size() && ok; ++i)
                ok = exec(db, QStringLiteral("INSERT INTO Area VALUES (?, ?)"), {i + 1, m_areas.at(i)});
            for (const Chapter &c : std::as_const(m_chapters)) {
                if (!ok)
                    break;
                ok = exec(db, QStringLiteral("INSERT INTO Chapter VALUES (?, ?, ?, ?, ?)"),
                          {c.id, c.mark, c.name, c.desc, c.shortDesc});
            }
            for (const QuotaRow &r : m_quotas) {
                if (!ok)
                    break;
                ok = exec(db,
                          QStringLiteral("INSERT INTO ExamInfo VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?)"),
                          {r.chapter, r.subject, r.carType, r.area, r.count[0], r.count[1], r.count[2],
                           stock(r.chapter, 1), stock(r.chapter, 2), stock(r.chapter, 3)});
            }
            for (const Question &q : m_questions) {
                if (!ok)
                    break;
                auto option = [&](int i) {
                    return i < q.options.size() ? QVariant(Codec::StrToCode(q.options.at(i)))
                                                : QVariant(QString());
                };
                ok = exec(db,
                          QStringLiteral("INSERT INTO Sub VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "false, ?, ?, ?)"),
                          {q.id, q.chapter, q.form, q.mark, Codec::StrToCode(q.stem), q.pic,
                           q.pic.isEmpty() ? QString() : q.picType.toLower(), option(0), option(1),
                           option(2), option(3), Codec::StrToCode(q.answer), Codec::StrToCode(q.explain),
                           q.explainPic, q.explainPic.isEmpty() ? QString() : q.explainPicType.toLower(),
                           q.surplus, q.difficulty, q.topic});
            }
            ok = ok && db.transaction("COMMIT");
        }
        if (!ok) {
            QFile::remove(tmp);
            return;
        }
        QFile::remove(m_opt.outFile);
        if (!QFile::rename(tmp, m_opt.outFile)) {
            fail(m_opt.outFile, {}, QStringLiteral("cannot be replaced"));
            QFile::remove(tmp);
            return;
        }
        QMap<int, std::array<int, Forms>> perChapter;
        for (const Question &q : m_questions)
            ++perChapter[q.chapter][q.form - 1];
        int pictured = 0;
        for (const Question &q : m_questions)
            pictured += q.pic.isEmpty() ? 0 : 1;
        for (auto it = perChapter.begin(); it != perChapter.end(); ++it)
            m_result.summary.append(QStringLiteral("chapter %1: %2 judge, %3 single, %4 multi")
                                        .arg(it.key())
                                        .arg(it.value()[0])
                                        .arg(it.value()[1])
                                        .arg(it.value()[2]));
        m_result.summary.append(QStringLiteral("%1 questions, %2 with a picture")
                                    .arg(m_questions.size())
                                    .arg(pictured));
    }

    BankCompileOptions m_opt;
    QDir m_dir;
    BankCompileResult m_result;
    QHash<QString, QStringList> m_lookups;
    QMap<int, Chapter> m_chapters;
    QStringList m_areas;
    QMap<int, int> m_paperSize;
    int m_minPapers = 1;
    QList<QuotaRow> m_quotas;
    QList<Question> m_questions;
    QHash<int, QString> m_ids;
    QHash<QString, int> m_stems;
    QHash<int, int> m_stock;
};

} // namespace

BankCompileResult compileBank(const BankCompileOptions &options) { return Compiler(options).run(); }
