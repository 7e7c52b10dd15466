#include "BankCompiler.h"
#include "MaterialCatalogue.h"

#include "core/Codec.h"
#include "store/Database.h"
#include "store/Query.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int Forms = 3; // judge, single, multi
const char *const FormNames[Forms] = {"judge", "single", "multi"};
// Above this many near-duplicate pairs the search stops: the bank needs work either way.
constexpr int MaxSimilarPairs = 1000;
constexpr double SimilarityLimit = 0.75;
constexpr double LongestKeyLimit = 0.30;
// Fairness per subject: absolute words at most this much likelier in wrong options (or false
// statements) than in keyed ones; the share of 对 among judgement keys; the p-value of the
// key positions' chi-square.
constexpr double AbsoluteWordMargin = 0.05;
constexpr double JudgeTrueShare[2] = {0.40, 0.60};
constexpr int JudgeShareFrom = 10; // judgement questions a group needs for that share to count
constexpr double KeyPositionP = 0.05;
const char16_t *const AbsoluteWords[] = {u"一定", u"必须", u"只要", u"完全", u"所有",
                                         u"任何", u"绝对", u"全部", u"总是", u"永远",
                                         u"一律", u"肯定", u"无论", u"只能", u"随意"};
const QString DefaultExplanation = QStringLiteral("本题暂无解析。");
constexpr int DefaultDifficulty = 2;
constexpr int DefaultTopic = 1;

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
    QString point, mark, stem, answer, explain, pic, picType, explainPic, explainPicType;
    QStringList options;
    QList<int> distinctFrom;
    bool surplus = false;
    bool imported = false; // from an --add folder
};

struct QuotaRow
{
    int chapter = 0, subject = 0, carType = -1, area = -1;
    std::array<int, Forms> count{};
};

struct Point
{
    QString key, name;
    int min = 0;
    bool pictured = false;
};

struct ChapterTotal
{
    QList<int> chapters;
    int min = 0;
};

// One entry of a questions file, with the file it came from.
struct Entry
{
    QString file;
    int index = 0;
    QJsonObject json;
    bool imported = false;
};

// Where an explanation names options by their letters: "故选A", "答案：B、D" (group "after"),
// "C项", "A、B选项" (group "before").
const QRegularExpression &optionLetters()
{
    static const QRegularExpression re(QStringLiteral(
        "(?:选|答案|选项)\\s*[:：为是]{0,2}\\s*(?<after>[A-DＡ-Ｄ](?:[、,，和与及]?[A-DＡ-Ｄ])*)"
        "(?![A-Za-z0-9])|(?<![A-Za-z0-9])(?<before>[A-D](?:[、,，和与及][A-D])*)\\s*(?:项|选项)"));
    return re;
}

// The first place an explanation names an option by its letter; empty when none does.
QString optionLetterIn(const QString &explain)
{
    return optionLetters().match(explain).captured();
}

// Rewrites every option letter of the explanation to the option's text in quotes ("故选C" to
// "故选“……”", "C项" to "选项“……”"). False, and nothing changed, when a letter names no option.
bool nameOptionsByText(QString &explain, const QStringList &options)
{
    QString out;
    qsizetype from = 0;
    auto it = optionLetters().globalMatch(explain);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool after = m.capturedStart(u"after") >= 0;
        const QString letters = m.captured(after ? u"after" : u"before");
        QStringList texts;
        for (const QChar c : letters) {
            const int k = c.unicode() >= u'Ａ' ? c.unicode() - u'Ａ' : c.unicode() - u'A';
            if (k < 0 || k > 3) continue; // a separator
            if (k >= options.size()) return false;
            texts.append(u'“' + options.at(k) + u'”');
        }
        const QString named = texts.join(u'、');
        out += explain.mid(from, m.capturedStart() - from);
        out += after ? m.captured().left(m.capturedStart(u"after") - m.capturedStart()) + named
                     : QStringLiteral("选项") + named;
        from = m.capturedEnd();
    }
    explain = out + explain.mid(from);
    return true;
}

// The set of character pairs of a question's stem and options, for near-duplicate search.
QList<quint32> bigrams(const Question &q)
{
    QSet<quint32> set;
    for (const QString &text : QStringList{q.stem} + q.options) {
        QString t = text;
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        for (qsizetype i = 0; i + 1 < t.size(); ++i)
            set.insert(quint32(t.at(i).unicode()) << 16 | t.at(i + 1).unicode());
    }
    return QList<quint32>(set.begin(), set.end());
}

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
        loadPoints();
        loadPending();
        loadPictureFolders();
        loadAllQuestions();
        checkDuplicates();
        checkQuotas();
        checkCoverage();
        checkFairness();
        loadCatalogue();
        if (m_result.errors.isEmpty()) write();
        m_result.ok = m_result.errors.isEmpty();
        summarise();
        return m_result;
    }

private:
    static QString line(const QString &file, const QString &entry, const QString &what)
    {
        return file + QStringLiteral(": ") +
               (entry.isEmpty() ? QString() : entry + QStringLiteral(": ")) + what;
    }
    void fail(const QString &file, const QString &entry, const QString &what)
    {
        m_result.errors.append(line(file, entry, what));
    }
    void warn(const QString &file, const QString &entry, const QString &what)
    {
        m_result.warnings.append(line(file, entry, what));
    }
    // Fairness and coverage: errors for a bank that must meet them, warnings otherwise.
    void finding(const QString &file, const QString &entry, const QString &what)
    {
        if (m_opt.strict)
            fail(file, entry, what);
        else
            warn(file, entry, what);
    }

    // A fairness rule that fails for a chapter or group: a finding, unless fairness.json lists
    // it as pending a rewrite (then a warning that says so).
    void cue(const QString &scope, const QString &entry, const QString &rule, const QString &what)
    {
        if (!m_pending.contains({scope, rule})) {
            finding(QStringLiteral("questions"), entry, what);
            return;
        }
        m_pendingFailed.insert({scope, rule});
        warn(QStringLiteral("questions"), entry,
             what + QStringLiteral(" (pending a rewrite: fairness.json)"));
    }

    // The fairness findings the shipped bank still has, each waiting for its rewrite.
    void loadPending()
    {
        const QString file = QStringLiteral("fairness.json");
        if (!m_dir.exists(file)) return;
        const auto o = readJson(file);
        if (!o) return;
        for (const auto &v : o->value(QStringLiteral("pending")).toArray()) {
            const QJsonObject p = v.toObject();
            m_pending.insert({p.value(QStringLiteral("scope")).toString(),
                              p.value(QStringLiteral("rule")).toString()});
        }
    }

    std::optional<QJsonObject> readJsonFile(const QString &path, const QString &name)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(name, {}, QStringLiteral("cannot be read; check that it exists and may be read"));
            return std::nullopt;
        }
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            fail(
                name, {},
                QStringLiteral("not a JSON object (%1 at offset %2); correct the file there (UTF-8 "
                               "JSON, one object)")
                    .arg(err.errorString())
                    .arg(err.offset));
            return std::nullopt;
        }
        return doc.object();
    }
    std::optional<QJsonObject> readJson(const QString &name)
    {
        return readJsonFile(m_dir.filePath(name), name);
    }

    void loadLookups()
    {
        const auto o = readJson(QStringLiteral("lookups.json"));
        if (!o) return;
        for (const char *table : {"SubFormat", "SubHardEasy", "SubType"}) {
            const QString t = QString::fromLatin1(table);
            QStringList names;
            for (const auto &v : o->value(t).toArray())
                names.append(v.toString());
            if (names.isEmpty())
                fail(QStringLiteral("lookups.json"), t,
                     QStringLiteral("no names; list the names in identifier order from 1"));
            m_lookups.insert(t, names);
        }
    }

    void loadChapters()
    {
        const QString file = QStringLiteral("chapters.json");
        const auto o = readJson(file);
        if (!o) return;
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
                fail(file, entry, QStringLiteral("needs an id and a name; give both"));
            else if (m_chapters.contains(ch.id))
                fail(file, entry,
                     QStringLiteral("duplicate chapter id; give each chapter its own id"));
            else if (ch.region && !ch.desc.contains(QStringLiteral("地区法规专题")))
                fail(file, entry,
                     QStringLiteral(
                         "a regional chapter's desc must contain \"地区法规专题\"; add it "
                         "to the desc"));
            else
                m_chapters.insert(ch.id, ch);
        }
    }

    void loadAreas()
    {
        const QString file = QStringLiteral("areas.json");
        const auto o = readJson(file);
        if (!o) return;
        int expected = 1;
        for (const auto &v : o->value(QStringLiteral("areas")).toArray()) {
            const QJsonObject a = v.toObject();
            const int id = a.value(QStringLiteral("id")).toInt();
            if (id != expected++)
                fail(file, QStringLiteral("area %1").arg(id),
                     QStringLiteral("ids must run from 1 without gaps; number the areas 1, 2, 3…"));
            m_areas.append(a.value(QStringLiteral("name")).toString());
        }
    }

    void loadQuotas()
    {
        const QString file = QStringLiteral("quotas.json");
        const auto o = readJson(file);
        if (!o) return;
        const QJsonObject sizes = o->value(QStringLiteral("paperSize")).toObject();
        for (auto it = sizes.begin(); it != sizes.end(); ++it)
            m_paperSize.insert(it.key().toInt(), it.value().toInt());
        m_minPapers =
            m_opt.minPapers >= 0 ? m_opt.minPapers : o->value(QStringLiteral("minPapers")).toInt(1);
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
            const QString entry =
                QStringLiteral("examInfo row %1 (chapter %2)").arg(++n).arg(q.chapter);
            if (!m_chapters.contains(q.chapter))
                fail(file, entry,
                     QStringLiteral("unknown chapter; use one of chapters.json (%1)")
                         .arg(chapterIds()));
            else if (!m_paperSize.contains(q.subject))
                fail(file, entry,
                     QStringLiteral("unknown subject %1; use one of paperSize").arg(q.subject));
            else if ((q.carType == -1) == (q.area == -1))
                fail(file, entry,
                     QStringLiteral(
                         "needs either a vehicle class or a region, not both; set the other "
                         "to -1"));
            else if ((q.carType != -1 && (q.carType < 1 || q.carType > 3)) ||
                     (q.area != -1 && (q.area < 1 || q.area > 32)))
                fail(file, entry,
                     QStringLiteral("vehicle class must be 1-3, region 1-32; correct carType or "
                                    "area"));
            else if (*std::min_element(q.count.begin(), q.count.end()) < 0)
                fail(file, entry, QStringLiteral("negative count; counts are 0 or more"));
            else
                m_quotas.append(q);
        }
    }

    // The knowledge points; a bank without points.json has none and checks no coverage.
    void loadPoints()
    {
        const QString file = QStringLiteral("points.json");
        if (!m_dir.exists(file)) return;
        const auto o = readJson(file);
        if (!o) return;
        for (const auto &v : o->value(QStringLiteral("points")).toArray()) {
            const QJsonObject p = v.toObject();
            Point point{p.value(QStringLiteral("key")).toString(),
                        p.value(QStringLiteral("name")).toString(),
                        p.value(QStringLiteral("min")).toInt(),
                        p.value(QStringLiteral("pictured")).toBool()};
            if (point.key.isEmpty() || m_points.contains(point.key))
                fail(file, QStringLiteral("point \"%1\"").arg(point.key),
                     QStringLiteral("needs a unique key; give it a key no other point has"));
            else
                m_points.insert(point.key, point), m_pointOrder.append(point.key);
        }
        for (const auto &v : o->value(QStringLiteral("totals")).toArray()) {
            const QJsonObject t = v.toObject();
            ChapterTotal total;
            for (const auto &c : t.value(QStringLiteral("chapters")).toArray())
                total.chapters.append(c.toInt());
            total.min = t.value(QStringLiteral("min")).toInt();
            m_totals.append(total);
        }
    }

    void loadCatalogue()
    {
        if (m_opt.catalogueFile.isEmpty()) return;
        if (m_opt.packDir.isEmpty())
            fail(m_opt.catalogueFile, {},
                 QStringLiteral("needs the folder of the pack libraries (--packs)"));
        else
            m_catalogue.load(m_opt.catalogueFile, m_opt.packDir, m_result.errors);
    }

    // Picture files by file name: the base folder's, then each added folder's over them.
    void loadPictureFolders()
    {
        QStringList folders{m_opt.sourceDir};
        folders += m_opt.addDirs;
        for (const QString &folder : folders) {
            const QDir pictures(QDir(folder).filePath(QStringLiteral("pictures")));
            for (const QString &name : pictures.entryList(QDir::Files))
                m_pictureFiles.insert(name, pictures.filePath(name));
        }
    }

    QList<Entry> readEntries(const QString &folder, const QString &label, bool imported)
    {
        QList<Entry> entries;
        const QDir questions(QDir(folder).filePath(QStringLiteral("questions")));
        for (const QString &f :
             questions.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            const QString name = label + QStringLiteral("questions/") + f;
            const auto o = readJsonFile(questions.filePath(f), name);
            if (!o) continue;
            int index = 0;
            for (const auto &v : o->value(QStringLiteral("questions")).toArray())
                entries.append({name, ++index, v.toObject(), imported});
        }
        return entries;
    }

    // The base bank's questions, minus the chapters an added folder brings, then the added ones.
    void loadAllQuestions()
    {
        QList<Entry> added;
        for (const QString &dir : m_opt.addDirs) {
            const QString label = QDir::cleanPath(dir) + u'/';
            if (!QFileInfo(dir).isDir()) {
                fail(dir, {},
                     QStringLiteral("is not a folder; name the folder that holds questions/ and "
                                    "pictures/"));
                continue;
            }
            for (const QFileInfo &fi :
                 QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                if (!fi.isDir() || (fi.fileName() != u"questions" && fi.fileName() != u"pictures"))
                    fail(label + fi.fileName(), {},
                         QStringLiteral("an added folder may hold only questions/ and pictures/; "
                                        "move it out of the folder"));
            const QList<Entry> entries = readEntries(dir, label, true);
            for (const Entry &e : entries)
                m_importedChapters.insert(e.json.value(QStringLiteral("chapter")).toInt());
            added += entries;
        }
        const QList<Entry> base = readEntries(m_opt.sourceDir, {}, false);
        learnUsualTopics(base + added);
        for (const Entry &e : base) {
            if (!m_importedChapters.contains(e.json.value(QStringLiteral("chapter")).toInt()))
                loadQuestion(e);
            else
                m_replacedIds.insert(e.json.value(QStringLiteral("id")).toInt());
        }
        for (const Entry &e : std::as_const(added))
            loadQuestion(e);
    }

    // The topic most questions of each chapter carry (the lowest id on a tie), counted over the
    // base bank, replaced chapters included, and the added folders: the topic of a question
    // that gives none.
    void learnUsualTopics(const QList<Entry> &entries)
    {
        const int topics = int(m_lookups.value(QStringLiteral("SubType")).size());
        QHash<int, QMap<int, int>> counts; // chapter -> topic -> questions
        for (const Entry &e : entries) {
            const int topic = e.json.value(QStringLiteral("topic")).toInt();
            if (topic >= 1 && topic <= topics)
                ++counts[e.json.value(QStringLiteral("chapter")).toInt()][topic];
        }
        for (auto c = counts.begin(); c != counts.end(); ++c) {
            int best = 0, most = 0;
            for (auto t = c.value().begin(); t != c.value().end(); ++t)
                if (t.value() > most) best = t.key(), most = t.value();
            m_usualTopic.insert(c.key(), best);
        }
    }

    // Answer forms of other banks: "A,B,D", "a b d", 正确/错误 for judgement questions.
    static QString normalAnswer(QString answer)
    {
        static const QRegularExpression separators(QStringLiteral("[\\s,，、;；/|]"));
        answer.remove(separators);
        if (answer == u"正确" || answer == u"√" || answer == u"✓") return QStringLiteral("对");
        if (answer == u"错误" || answer == u"×" || answer == u"✗") return QStringLiteral("错");
        return answer.toUpper();
    }

    // A question whose two options are 正确 and 错误 (or 对 and 错, √ and ×, in either order) is
    // a judgement question, whatever its form says; a letter answer names one of the two.
    // True when the question was converted.
    static bool judgeFromTwoOptions(Question &q)
    {
        if (q.options.size() != 2) return false;
        const QString a = normalAnswer(q.options.at(0)), b = normalAnswer(q.options.at(1));
        const bool trueFirst = a == u"对" && b == u"错";
        if (!trueFirst && !(a == u"错" && b == u"对")) return false;
        if (q.answer == u"A" || q.answer == u"B")
            q.answer =
                (q.answer == u"A") == trueFirst ? QStringLiteral("对") : QStringLiteral("错");
        else if (q.answer != u"对" && q.answer != u"错")
            return false;
        q.form = 1;
        q.options.clear();
        return true;
    }

    // A picture a question names: "name.ext" is a file of pictures/, a plain name a drawing.
    // Sets the stored name and type; false after an error.
    template <typename Bad>
    bool takePicture(const QString &given, const QString &givenType, bool explanation,
                     QString &name, QString &type, Bad bad)
    {
        static const QRegularExpression drawingName(QStringLiteral("^[A-Za-z0-9_]+$"));
        static const QRegularExpression fileName(QStringLiteral("^[\\w-]+\\.[A-Za-z]+$"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
        name.clear();
        type.clear();
        if (given.isEmpty()) return true;
        if (!given.contains(u'.')) {
            if (!drawingName.match(given).hasMatch()) {
                bad(QStringLiteral(
                        "picture name \"%1\" may hold only letters, digits and _; rename the "
                        "drawing, or give a file of pictures/ with its extension")
                        .arg(given));
                return false;
            }
            if (givenType.isEmpty()) {
                bad(QStringLiteral(
                    "picture without picType; add \"picType\": \"jpg\" (\"swf\" for an "
                    "animation), or give a file of pictures/ with its extension"));
                return false;
            }
            // Drawings are <name>.svg, animations ("swf") <name>.anim.svg, in any art folder.
            if (!m_opt.artDirs.isEmpty()) {
                const bool animation = givenType.compare(u"swf", Qt::CaseInsensitive) == 0;
                const QString svg =
                    given + (animation ? QStringLiteral(".anim.svg") : QStringLiteral(".svg"));
                const bool found =
                    std::any_of(m_opt.artDirs.begin(), m_opt.artDirs.end(), [&](const QString &d) {
                        return QFileInfo::exists(QDir(d).filePath(svg));
                    });
                if (!found) {
                    bad(QStringLiteral(
                            "picture \"%1\" has no drawing %2; draw it in an --art folder or "
                            "correct the name")
                            .arg(given, svg));
                    return false;
                }
            }
            name = given;
            type = givenType.toLower();
            return true;
        }
        const QFileInfo fi(given);
        const QString ext = fi.suffix().toLower();
        if (!fileName.match(given).hasMatch()) {
            bad(QStringLiteral(
                    "picture file \"%1\": a name of letters, digits, _ and - with its extension; "
                    "rename the file and the question's pic")
                    .arg(given));
            return false;
        }
        if (ext != u"jpg" && ext != u"jpeg" && ext != u"png" && ext != u"webp") {
            bad(QStringLiteral("picture \"%1\" is not JPEG, PNG or WebP; convert it to one of them")
                    .arg(given));
            return false;
        }
        const QString path = m_pictureFiles.value(given);
        if (path.isEmpty()) {
            bad(QStringLiteral("picture \"%1\" is not in pictures/; put the file there or correct "
                               "the name (names are case-sensitive)")
                    .arg(given));
            return false;
        }
        QByteArray data = pictureBytes(path);
        if (data.isEmpty()) {
            bad(QStringLiteral("picture \"%1\" cannot be read as an image; the file is damaged or "
                               "not what its extension says: export it again")
                    .arg(given));
            return false;
        }
        name = fi.completeBaseName();
        type = ext;
        // Explanations are rich text, which shows JPEG and PNG only.
        if (explanation && ext == u"webp") {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!QImage::fromData(data).save(&buffer, "PNG")) {
                bad(QStringLiteral("picture \"%1\" cannot be converted to PNG").arg(given));
                return false;
            }
            data = png;
            type = QStringLiteral("png");
        }
        const QString key = name + u'.' + type;
        if (m_pictures.contains(key) && m_pictures.value(key) != data) {
            bad(QStringLiteral("picture \"%1\" and another picture are both stored as %2; rename "
                               "one of them")
                    .arg(given, key));
            return false;
        }
        m_pictures.insert(key, data);
        return true;
    }

    // The bytes of a picture file when they hold an image of its kind; empty otherwise.
    QByteArray pictureBytes(const QString &path)
    {
        if (m_pictureBytes.contains(path)) return m_pictureBytes.value(path);
        QFile f(path);
        QByteArray data;
        if (f.open(QIODevice::ReadOnly)) data = f.readAll();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead() || reader.size().isEmpty()) data.clear();
        m_pictureBytes.insert(path, data);
        return data;
    }

    void loadQuestion(const Entry &e)
    {
        const QString &file = e.file;
        const QJsonObject &j = e.json;
        Question q;
        q.file = file;
        q.imported = e.imported;
        q.id = j.value(QStringLiteral("id")).toInt();
        q.chapter = j.value(QStringLiteral("chapter")).toInt();
        const QString form = j.value(QStringLiteral("form")).toString();
        q.form = form == u"judge" ? 1 : form == u"single" ? 2 : form == u"multi" ? 3 : 0;
        q.mark = j.value(QStringLiteral("mark")).toString();
        q.stem = j.value(QStringLiteral("stem")).toString().trimmed();
        q.answer = normalAnswer(j.value(QStringLiteral("answer")).toString());
        q.explain = j.value(QStringLiteral("explain")).toString().trimmed();
        q.difficulty = j.value(QStringLiteral("difficulty")).toInt();
        q.topic = j.value(QStringLiteral("topic")).toInt();
        q.point = j.value(QStringLiteral("point")).toString();
        q.surplus = j.value(QStringLiteral("surplus")).toBool();
        for (const auto &opt : j.value(QStringLiteral("options")).toArray())
            q.options.append(opt.toString().trimmed());
        for (const auto &id : j.value(QStringLiteral("distinctFrom")).toArray())
            q.distinctFrom.append(id.toInt());

        const QString entry = q.id > 0 ? QStringLiteral("question %1").arg(q.id)
                                       : QStringLiteral("entry %1").arg(e.index);
        auto bad = [&](const QString &what) { fail(file, entry, what); };
        if (q.id <= 0) {
            bad(QStringLiteral("needs a positive id; give it chapter × 10000 + a running number"));
            return;
        }
        if (m_ids.contains(q.id)) {
            bad(QStringLiteral("duplicate SubID (also in %1); give one of them another id")
                    .arg(m_ids.value(q.id)));
            return;
        }
        m_ids.insert(q.id, file);
        if (!m_chapters.contains(q.chapter)) {
            bad(QStringLiteral("unknown chapter %1; use one of chapters.json (%2)")
                    .arg(q.chapter)
                    .arg(chapterIds()));
            return;
        }
        if (q.form == 0) {
            bad(QStringLiteral("form \"%1\" is unknown; write \"judge\", \"single\" or \"multi\"")
                    .arg(form));
            return;
        }
        if (q.stem.isEmpty()) {
            bad(QStringLiteral("has no stem; write the question's text in \"stem\""));
            return;
        }
        const QStringList givenOptions = q.options; // what the explanation's letters name
        if (judgeFromTwoOptions(q)) ++m_judgedFromOptions;
        if (!checkAnswer(q, bad)) return;
        bool ok = true;
        if (q.explain.isEmpty()) {
            finding(file, entry,
                    QStringLiteral("no explanation; \"%1\" is shown").arg(DefaultExplanation));
            q.explain = DefaultExplanation;
        }
        const int difficulties = int(m_lookups.value(QStringLiteral("SubHardEasy")).size());
        if (!j.contains(QStringLiteral("difficulty"))) {
            finding(file, entry,
                    QStringLiteral("no difficulty; %1 is used").arg(DefaultDifficulty));
            q.difficulty = std::min(DefaultDifficulty, difficulties);
        } else if (q.difficulty < 1 || q.difficulty > difficulties) {
            bad(QStringLiteral("difficulty %1 is not in SubHardEasy; use 1 to %2 or leave it out")
                    .arg(q.difficulty)
                    .arg(difficulties)),
                ok = false;
        }
        const QStringList topics = m_lookups.value(QStringLiteral("SubType"));
        if (!j.contains(QStringLiteral("topic"))) {
            q.topic = m_usualTopic.value(q.chapter, DefaultTopic);
            warn(file, entry,
                 QStringLiteral("no topic; %1 (%2) is used, %3")
                     .arg(q.topic)
                     .arg(topics.value(q.topic - 1),
                          m_usualTopic.contains(q.chapter)
                              ? QStringLiteral("the usual topic of chapter %1").arg(q.chapter)
                              : QStringLiteral("as no question of chapter %1 gives one")
                                    .arg(q.chapter)));
        } else if (q.topic < 1 || q.topic > topics.size()) {
            bad(QStringLiteral("topic %1 is not in SubType; use 1 to %2 or leave it out to take "
                               "the chapter's usual topic")
                    .arg(q.topic)
                    .arg(topics.size())),
                ok = false;
        }
        if (!m_points.isEmpty()) {
            // An imported bank has no points of ours; its questions count as none.
            if (q.point.isEmpty()) {
                if (!q.imported) finding(file, entry, QStringLiteral("no point; counted as none"));
            } else if (!m_points.contains(q.point)) {
                bad(QStringLiteral(
                        "point \"%1\" is not in points.json; use one of its keys or leave "
                        "it out")
                        .arg(q.point)),
                    ok = false;
            }
        }
        if (const QString named = optionLetterIn(q.explain); !named.isEmpty()) {
            if (q.imported && nameOptionsByText(q.explain, givenOptions))
                warn(file, entry,
                     QStringLiteral("the explanation named an option by its letter (\"%1\"); it "
                                    "now names the option's text: \"%2\"")
                         .arg(named, q.explain));
            else
                finding(file, entry,
                        QStringLiteral("the explanation names an option by its letter (\"%1\"); "
                                       "exams shuffle options: name the option's text")
                            .arg(named));
        }
        ok = takePicture(j.value(QStringLiteral("pic")).toString(),
                         j.value(QStringLiteral("picType")).toString(), false, q.pic, q.picType,
                         bad) &&
             ok;
        ok = takePicture(j.value(QStringLiteral("explainPic")).toString(),
                         j.value(QStringLiteral("explainPicType")).toString(), true, q.explainPic,
                         q.explainPicType, bad) &&
             ok;
        for (const QString &t : QStringList{q.stem, q.explain} + q.options)
            if (!Codec::fitsGbk(t)) {
                bad(QStringLiteral(
                        "text with characters outside GBK: %1; replace them (the trainer "
                        "stores GBK text)")
                        .arg(t.left(20))),
                    ok = false;
                break;
            }
        if (ok) m_questions.append(q);
    }

    template <typename Bad> bool checkAnswer(const Question &q, Bad bad)
    {
        if (q.form == 1) {
            if (!q.options.isEmpty()) {
                bad(QStringLiteral("a judgement question carries the options \"%1\"; a judgement "
                                   "question's only options may be 正确/错误 (对/错, √/×): drop "
                                   "the options, or make it \"single\" or \"multi\"")
                        .arg(q.options.join(QStringLiteral("\", \""))));
                return false;
            }
            if (q.answer != u"对" && q.answer != u"错") {
                bad(QStringLiteral("judgement answer must be 对 or 错, not \"%1\"; write 对 or 错 "
                                   "(正确/错误 and √/× also do)")
                        .arg(q.answer));
                return false;
            }
            return true;
        }
        const QString form = QString::fromLatin1(FormNames[q.form - 1]);
        if (q.options.size() < 2 || q.options.size() > 4) {
            bad(QStringLiteral("a %1 question needs 2 to 4 options, not %2; give it 2 to 4, or "
                               "make it a judgement question")
                    .arg(form)
                    .arg(q.options.size()));
            return false;
        }
        for (int i = 0; i < q.options.size(); ++i)
            if (q.options.at(i).isEmpty()) {
                bad(QStringLiteral("empty option %1; write its text, or remove it (the options "
                                   "after it move up, and the answer letters with them)")
                        .arg(QChar(char16_t(u'A' + i))));
                return false;
            }
        if (q.answer.isEmpty() || (q.form == 2 && q.answer.size() != 1) ||
            (q.form == 3 && q.answer.size() < 2)) {
            bad(QStringLiteral("answer \"%1\" does not fit a %2 question; %3")
                    .arg(q.answer, form,
                         q.form == 2 ? QStringLiteral("give one letter, or make it \"multi\"")
                                     : QStringLiteral("give two or more letters, or make it "
                                                      "\"single\"")));
            return false;
        }
        QChar previous;
        for (const QChar c : q.answer) {
            const int k = c.unicode() - 'A';
            if (k < 0 || k >= q.options.size()) {
                bad(QStringLiteral("answer \"%1\" is not among the options; use the letters A to "
                                   "%2 of its %3 options")
                        .arg(q.answer)
                        .arg(QChar(char16_t(u'A' + q.options.size() - 1)))
                        .arg(q.options.size()));
                return false;
            }
            if (!previous.isNull() && c <= previous) {
                bad(QStringLiteral("answer letters \"%1\" must be in A-D order, each once; "
                                   "write them as \"ABD\"")
                        .arg(q.answer));
                return false;
            }
            previous = c;
        }
        return true;
    }

    QString chapterIds() const
    {
        QStringList ids;
        for (int id : m_chapters.keys())
            ids.append(QString::number(id));
        return ids.join(QStringLiteral(", "));
    }

    // The same stem, the same options (in any order) and the same picture.
    void checkDuplicates()
    {
        QHash<QString, int> seen;
        for (const Question &q : std::as_const(m_questions)) {
            QStringList options = q.options;
            options.sort();
            const QString key =
                q.stem + u'\x1f' + options.join(u'\x1f') + u'\x1f' + q.pic + u'.' + q.picType;
            if (seen.contains(key))
                fail(q.file, QStringLiteral("question %1").arg(q.id),
                     QStringLiteral(
                         "same stem, options and picture as question %1; drop one of them")
                         .arg(seen.value(key)));
            else
                seen.insert(key, q.id);
        }
    }

    // Stock per chapter and form, surplus questions left out.
    int stock(int chapter, int form) const { return m_stock.value(chapter * 10 + form); }

    void checkQuotas()
    {
        const QString file = QStringLiteral("quotas.json");
        for (const Question &q : std::as_const(m_questions))
            if (!q.surplus) ++m_stock[q.chapter * 10 + q.form];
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
                    for (const QuotaRow &r : std::as_const(m_quotas)) {
                        if (r.subject != subject || !((r.carType == car && r.area == -1) ||
                                                      (r.carType == -1 && r.area == area)))
                            continue;
                        if (seen.contains(r.chapter))
                            fail(file, sel,
                                 QStringLiteral("chapter %1 has two matching rows; keep one")
                                     .arg(r.chapter));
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
                        fail(
                            file, sel,
                            QStringLiteral(
                                "a paper holds %1 questions, not %2; change the counts of its rows "
                                "until they add up")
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
                fail(file,
                     QStringLiteral("chapter %1 %2")
                         .arg(chapter)
                         .arg(QString::fromLatin1(FormNames[form - 1])),
                     QStringLiteral("stock %1 is below the %2 that %3 paper(s) draw; %4")
                         .arg(stock(chapter, form))
                         .arg(needed)
                         .arg(m_minPapers)
                         .arg(m_importedChapters.contains(chapter)
                                  ? QStringLiteral("the import brings this chapter: add "
                                                   "questions of this form to it, or give a "
                                                   "lower --min-papers")
                                  : QStringLiteral("add questions of this form to the chapter "
                                                   "or lower its quota")));
        }
    }

    // Coverage is the shipped bank's standard: with an added folder the figures are only
    // reported.
    void checkCoverage()
    {
        if (m_points.isEmpty()) return;
        const QString file = QStringLiteral("points.json");
        for (const Question &q : std::as_const(m_questions)) {
            ++m_pointCount[q.point];
            if (!q.pic.isEmpty()) ++m_pointPictured[q.point];
        }
        for (const QString &key : std::as_const(m_pointOrder)) {
            const Point &p = m_points[key];
            const int n = p.pictured ? m_pointPictured.value(key) : m_pointCount.value(key);
            if (n < p.min && m_opt.addDirs.isEmpty())
                finding(file, QStringLiteral("point \"%1\"").arg(key),
                        QStringLiteral("%1 %2questions, below the minimum %3")
                            .arg(n)
                            .arg(p.pictured ? QStringLiteral("pictured ") : QString())
                            .arg(p.min));
        }
        for (const ChapterTotal &t : std::as_const(m_totals)) {
            int n = 0;
            for (const Question &q : std::as_const(m_questions))
                n += t.chapters.contains(q.chapter) ? 1 : 0;
            QStringList ids;
            for (int c : t.chapters)
                ids.append(QString::number(c));
            const QString entry = QStringLiteral("chapters %1").arg(ids.join(QStringLiteral(", ")));
            m_figures.append(
                QStringLiteral("%1: %2 questions (minimum %3)").arg(entry).arg(n).arg(t.min));
            if (n < t.min && m_opt.addDirs.isEmpty())
                finding(file, entry,
                        QStringLiteral("%1 questions, below the minimum %2").arg(n).arg(t.min));
        }
    }

    // The subject a chapter's questions are judged with: its own, or the regional chapters
    // together.
    QString group(int chapter) const
    {
        if (m_chapters.value(chapter).region) return QStringLiteral("地区");
        for (const QuotaRow &r : m_quotas)
            if (r.chapter == chapter && r.carType != -1)
                return r.subject == 1 ? QStringLiteral("科目一") : QStringLiteral("科目四");
        return QStringLiteral("其他");
    }

    // Figures a learner who knows nothing could follow, for one chapter or a group of them.
    struct Cues
    {
        int singles = 0, longestKey = 0;
        double longestScore = 0; // right answers of "pick the longest option" (ties shared)
        int wrongOptions = 0, wrongAbsolute = 0, keyedOptions = 0, keyedAbsolute = 0;
        int judges = 0, judgesTrue = 0, falseAbsolute = 0, trueAbsolute = 0;
        std::array<int, 4> keys{}; // single-choice keys of four-option questions, A to D

        void add(const Question &q)
        {
            if (q.form == 1) {
                const bool right = q.answer == u"对";
                ++judges;
                judgesTrue += right;
                (right ? trueAbsolute : falseAbsolute) += hasAbsoluteWord(q.stem);
                return;
            }
            for (int i = 0; i < q.options.size(); ++i) {
                const bool keyed = q.answer.contains(QChar(char16_t(u'A' + i)));
                (keyed ? keyedOptions : wrongOptions) += 1;
                (keyed ? keyedAbsolute : wrongAbsolute) += hasAbsoluteWord(q.options.at(i));
            }
            if (q.form != 2) return;
            const int key = q.answer.at(0).unicode() - 'A';
            ++singles;
            if (q.options.size() == 4) ++keys[key];
            qsizetype longest = 0;
            int tied = 0;
            for (const QString &o : q.options)
                longest = std::max(longest, o.size());
            for (const QString &o : q.options)
                tied += o.size() == longest;
            if (q.options.at(key).size() == longest) {
                longestScore += 1.0 / tied;
                longestKey += tied == 1;
            }
        }
        void add(const Cues &c)
        {
            singles += c.singles, longestKey += c.longestKey, longestScore += c.longestScore;
            wrongOptions += c.wrongOptions, wrongAbsolute += c.wrongAbsolute;
            keyedOptions += c.keyedOptions, keyedAbsolute += c.keyedAbsolute;
            judges += c.judges, judgesTrue += c.judgesTrue;
            falseAbsolute += c.falseAbsolute, trueAbsolute += c.trueAbsolute;
            for (int i = 0; i < 4; ++i)
                keys[i] += c.keys[i];
        }
        static double rate(int n, int of) { return of ? double(n) / of : 0; }
        // How far absolute words are likelier in wrong options than in keyed ones, and in false
        // statements than in true ones.
        double optionGap() const
        {
            return rate(wrongAbsolute, wrongOptions) - rate(keyedAbsolute, keyedOptions);
        }
        double statementGap() const
        {
            return rate(falseAbsolute, judges - judgesTrue) - rate(trueAbsolute, judgesTrue);
        }
        // Pearson's chi-square of the key positions against equal shares, and its p-value
        // (three degrees of freedom).
        double chiSquare() const
        {
            const int n = keys[0] + keys[1] + keys[2] + keys[3];
            double x = 0;
            for (int k : keys)
                x += n ? (k - n / 4.0) * (k - n / 4.0) / (n / 4.0) : 0;
            return x;
        }
        double pValue() const
        {
            const double h = chiSquare() / 2;
            return std::erfc(std::sqrt(h)) + 2 * std::sqrt(h / M_PI) * std::exp(-h);
        }
        QString describe() const
        {
            auto pc = [](double share) -> QString {
                return QString::number(share * 100, 'f', 1) + u'%';
            };
            auto n = [](int v) { return QString::number(v); };
            return u"longest key "_s + n(longestKey) + u" of "_s + n(singles) + u" single ("_s +
                   pc(rate(longestKey, singles)) + u"), longest-option strategy "_s +
                   pc(singles ? longestScore / singles : 0) + u"; absolute words in "_s +
                   pc(rate(wrongAbsolute, wrongOptions)) + u" of wrong and "_s +
                   pc(rate(keyedAbsolute, keyedOptions)) + u" of keyed options, in "_s +
                   pc(rate(falseAbsolute, judges - judgesTrue)) + u" of false and "_s +
                   pc(rate(trueAbsolute, judgesTrue)) + u" of true statements; judgement "_s +
                   n(judgesTrue) + u" of "_s + n(judges) + u" 对 ("_s +
                   pc(rate(judgesTrue, judges)) + u"); keys A/B/C/D "_s + n(keys[0]) + u'/' +
                   n(keys[1]) + u'/' + n(keys[2]) + u'/' + n(keys[3]) + u" (chi-square "_s +
                   QString::number(chiSquare(), 'f', 2) + u", p "_s +
                   QString::number(pValue(), 'f', 3) + u')';
        }
    };

    static bool hasAbsoluteWord(const QString &text)
    {
        return std::any_of(std::begin(AbsoluteWords), std::end(AbsoluteWords),
                           [&](const char16_t *w) { return text.contains(QStringView(w)); });
    }

    void checkFairness()
    {
        const QString file = QStringLiteral("questions");
        QMap<int, Cues> chapters;
        QMap<QString, Cues> groups;
        QMap<QString, QList<int>> importedIn; // group -> its imported chapters
        std::array<int, 5> keyLetters{};
        int multis = 0;
        for (const Question &q : std::as_const(m_questions)) {
            chapters[q.chapter].add(q);
            if (q.imported && !importedIn[group(q.chapter)].contains(q.chapter))
                importedIn[group(q.chapter)].append(q.chapter);
            if (q.form == 3) {
                ++keyLetters[std::min<qsizetype>(q.answer.size(), 4)];
                ++multis;
            }
        }
        auto pc = [](double share) { return QString::number(share * 100, 'f', 1); };
        for (auto it = chapters.begin(); it != chapters.end(); ++it) {
            const Cues &c = it.value();
            groups[group(it.key())].add(c);
            m_figures.append(QStringLiteral("chapter %1: %2").arg(it.key()).arg(c.describe()));
            const QString entry = QStringLiteral("chapter %1%2")
                                      .arg(it.key())
                                      .arg(importedIn[group(it.key())].contains(it.key())
                                               ? QStringLiteral(" (imported)")
                                               : QString());
            const double share = Cues::rate(c.longestKey, c.singles);
            if (share > LongestKeyLimit)
                cue(QStringLiteral("chapter %1").arg(it.key()), entry,
                    QStringLiteral("longest key"),
                    QStringLiteral("the key is the uniquely longest option in %1% of "
                                   "single-choice questions (at most %2%); give some wrong "
                                   "options the length and detail of the key")
                        .arg(pc(share), pc(LongestKeyLimit)));
        }
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            const Cues &c = it.value();
            QString entry = it.key();
            if (!importedIn.value(it.key()).isEmpty()) {
                QStringList ids;
                for (int id : importedIn.value(it.key()))
                    ids.append(QString::number(id));
                entry += QStringLiteral(" (with the imported chapters %1)")
                             .arg(ids.join(QStringLiteral(", ")));
            }
            const double share = Cues::rate(c.longestKey, c.singles);
            m_figures.append(
                QStringLiteral("%1: the key is the uniquely longest option in %2 of %3 "
                               "single-choice questions (%4%)")
                    .arg(it.key())
                    .arg(c.longestKey)
                    .arg(c.singles)
                    .arg(pc(share)));
            m_figures.append(QStringLiteral("%1: %2").arg(it.key(), c.describe()));
            if (share > LongestKeyLimit)
                cue(it.key(), entry, QStringLiteral("longest key"),
                    QStringLiteral("the key is the uniquely longest option in %1% of single-choice "
                                   "questions (at most %2%)")
                        .arg(pc(share), pc(LongestKeyLimit)));
            if (c.optionGap() > AbsoluteWordMargin)
                cue(it.key(), entry, QStringLiteral("absolute words in options"),
                    QStringLiteral("absolute words (一定, 必须, 只要, 完全…) stand in %1% of "
                                   "wrong options and %2% of keyed ones (at most %3 points "
                                   "apart); word wrong options without them, or keyed ones "
                                   "with them where the rule is absolute")
                        .arg(pc(Cues::rate(c.wrongAbsolute, c.wrongOptions)),
                             pc(Cues::rate(c.keyedAbsolute, c.keyedOptions)),
                             pc(AbsoluteWordMargin)));
            if (c.statementGap() > AbsoluteWordMargin)
                cue(it.key(), entry, QStringLiteral("absolute words in statements"),
                    QStringLiteral("absolute words stand in %1% of the false judgement "
                                   "statements and %2% of the true ones (at most %3 points "
                                   "apart); word false statements without them, or true ones "
                                   "with them where the rule is absolute")
                        .arg(pc(Cues::rate(c.falseAbsolute, c.judges - c.judgesTrue)),
                             pc(Cues::rate(c.trueAbsolute, c.judgesTrue)), pc(AbsoluteWordMargin)));
            const double right = Cues::rate(c.judgesTrue, c.judges);
            if (c.judges >= JudgeShareFrom &&
                (right < JudgeTrueShare[0] || right > JudgeTrueShare[1]))
                cue(it.key(), entry, QStringLiteral("judgement balance"),
                    QStringLiteral("%1 of %2 judgement keys are 对 (%3%; between %4% and %5%); "
                                   "turn some statements into their %6 form")
                        .arg(c.judgesTrue)
                        .arg(c.judges)
                        .arg(pc(right), pc(JudgeTrueShare[0]), pc(JudgeTrueShare[1]),
                             right > JudgeTrueShare[1] ? QStringLiteral("false")
                                                       : QStringLiteral("true")));
            if (c.pValue() < KeyPositionP)
                cue(it.key(), entry, QStringLiteral("key positions"),
                    QStringLiteral("single-choice keys fall on A/B/C/D %1/%2/%3/%4 times "
                                   "(chi-square %5, p %6 < %7); move keys to the letters "
                                   "they fall on least")
                        .arg(c.keys[0])
                        .arg(c.keys[1])
                        .arg(c.keys[2])
                        .arg(c.keys[3])
                        .arg(c.chiSquare(), 0, 'f', 2)
                        .arg(c.pValue(), 0, 'f', 3)
                        .arg(KeyPositionP));
        }
        // An import changes what passes; the list is the shipped bank's.
        for (const auto &[scope, rule] : std::as_const(m_pending))
            if (m_opt.addDirs.isEmpty() && !m_pendingFailed.contains({scope, rule}))
                finding(QStringLiteral("fairness.json"), scope,
                        QStringLiteral("\"%1\" is listed as pending but passes: remove it from "
                                       "the list")
                            .arg(rule));
        if (multis) {
            m_figures.append(
                QStringLiteral("multiple-choice keys of 2, 3, 4 letters: %1, %2, %3 of %4")
                    .arg(keyLetters[2])
                    .arg(keyLetters[3])
                    .arg(keyLetters[4])
                    .arg(multis));
            for (int k = 2; k <= 4; ++k) {
                if (keyLetters[k] == 0)
                    finding(file, QStringLiteral("multiple choice"),
                            QStringLiteral("no key has %1 letters").arg(k));
                else if (keyLetters[k] * 2 > multis)
                    finding(file, QStringLiteral("multiple choice"),
                            QStringLiteral("%1 of %2 keys have %3 letters (at most half)")
                                .arg(keyLetters[k])
                                .arg(multis)
                                .arg(k));
            }
        }
        checkSimilarity();
    }

    // Pairs whose stem-and-options bigram sets have a Dice coefficient of 0.75 or more. Sets are
    // ordered by how rare their bigrams are; two sets that similar share a bigram among the first
    // |set| - ceil(0.6 |set|) + 1 of each (0.6 is the Jaccard equivalent of Dice 0.75), so only
    // the questions that share such a bigram are compared.
    void checkSimilarity()
    {
        const qsizetype n = m_questions.size();
        QList<QList<quint32>> sets(n);
        QHash<quint32, int> frequency;
        for (qsizetype i = 0; i < n; ++i) {
            sets[i] = bigrams(m_questions.at(i));
            for (quint32 b : std::as_const(sets[i]))
                ++frequency[b];
        }
        QList<quint32> all = frequency.keys();
        std::sort(all.begin(), all.end(), [&](quint32 a, quint32 b) {
            return std::pair(frequency.value(a), a) < std::pair(frequency.value(b), b);
        });
        QHash<quint32, int> rank;
        for (qsizetype i = 0; i < all.size(); ++i)
            rank.insert(all.at(i), int(i));
        QList<QList<int>> ranked(n);
        for (qsizetype i = 0; i < n; ++i) {
            for (quint32 b : std::as_const(sets[i]))
                ranked[i].append(rank.value(b));
            std::sort(ranked[i].begin(), ranked[i].end());
        }
        QSet<QPair<int, int>> distinct;
        QHash<int, qsizetype> byId;
        for (qsizetype i = 0; i < n; ++i)
            byId.insert(m_questions.at(i).id, i);
        for (const Question &q : std::as_const(m_questions))
            for (int other : q.distinctFrom) {
                // The import took that question away: nothing for anyone to change here.
                if (!q.imported && m_replacedIds.contains(other) && !byId.contains(other)) continue;
                if (!byId.contains(other))
                    warn(q.file, QStringLiteral("question %1").arg(q.id),
                         QStringLiteral("distinctFrom names %1, which is not in the bank")
                             .arg(other));
                distinct.insert({std::min(q.id, other), std::max(q.id, other)});
            }

        const double jaccard = SimilarityLimit / (2 - SimilarityLimit);
        QHash<int, QList<int>> index; // bigram rank -> questions with it in their prefix
        QList<qsizetype> seenBy(n, -1);
        int pairs = 0;
        bool stopped = false;
        for (qsizetype i = 0; i < n && !stopped; ++i) {
            const QList<int> &a = ranked.at(i);
            const int prefix = int(a.size()) - int(std::ceil(jaccard * a.size() - 1e-9)) + 1;
            QList<int> candidates;
            for (int t = 0; t < prefix && t < a.size(); ++t)
                for (int j : index.value(a.at(t)))
                    if (seenBy[j] != i) {
                        seenBy[j] = i;
                        candidates.append(j);
                    }
            for (int j : std::as_const(candidates)) {
                const QList<int> &b = ranked.at(j);
                int common = 0;
                for (qsizetype x = 0, y = 0; x < a.size() && y < b.size();) {
                    if (a.at(x) == b.at(y))
                        ++common, ++x, ++y;
                    else if (a.at(x) < b.at(y))
                        ++x;
                    else
                        ++y;
                }
                const double dice = 2.0 * common / double(a.size() + b.size());
                if (dice < SimilarityLimit) continue;
                // Added questions come last, so q is the imported one of a mixed pair.
                const Question &p = m_questions.at(j), &q = m_questions.at(i);
                if (distinct.contains({std::min(p.id, q.id), std::max(p.id, q.id)})) continue;
                // Questions about different pictures ask about different things.
                if (!p.pic.isEmpty() && !q.pic.isEmpty() &&
                    (p.pic != q.pic || p.picType != q.picType))
                    continue;
                finding(
                    q.file, QStringLiteral("question %1").arg(q.id),
                    QStringLiteral(
                        "near-duplicate of question %1 (similarity %2); rewrite one, or list the "
                        "other in distinctFrom when they test different points")
                        .arg(p.id)
                        .arg(dice, 0, 'f', 2));
                if (++pairs >= MaxSimilarPairs) {
                    stopped = true;
                    break;
                }
            }
            for (int t = 0; t < prefix && t < a.size(); ++t)
                index[a.at(t)].append(int(i));
        }
        m_figures.append(
            stopped ? QStringLiteral("near-duplicate pairs: %1 or more (search stopped)").arg(pairs)
                    : QStringLiteral("near-duplicate pairs: %1").arg(pairs));
    }

    QString schema() const
    {
        QFile f(QStringLiteral(":/bankc/schema.sql"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    bool exec(Database &db, const QString &sql, const QVariantList &params = {})
    {
        Query q;
        if (db.run(q, sql, params, false)) return true;
        fail(m_opt.outFile, {}, QStringLiteral("database error: %1").arg(q.lastError()));
        return false;
    }

    // A new database is written beside the target and renamed into place; an existing one is
    // updated in one transaction that keeps the learner's tables.
    void write()
    {
        if (QFileInfo::exists(m_opt.outFile)) {
            update();
            return;
        }
        const QString tmp = m_opt.outFile + QStringLiteral(".part");
        QFile::remove(tmp);
        QDir().mkpath(QFileInfo(m_opt.outFile).absolutePath());
        bool ok = false;
        {
            Database db;
            if (!db.open(tmp, true) || !db.runScript(schema()) || !db.transaction("BEGIN"))
                fail(m_opt.outFile, {},
                     QStringLiteral("cannot be written: %1").arg(db.lastError()));
            else
                ok = fill(db) && db.transaction("COMMIT");
        }
        if (!ok) {
            QFile::remove(tmp);
            return;
        }
        if (!QFile::rename(tmp, m_opt.outFile)) {
            fail(m_opt.outFile, {}, QStringLiteral("cannot be written"));
            QFile::remove(tmp);
        }
    }

    void update()
    {
        Database db;
        Query q;
        if (!db.open(m_opt.outFile) ||
            !db.run(q,
                    QStringLiteral(
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Sub'"),
                    {}, true)) {
            fail(m_opt.outFile, {}, QStringLiteral("cannot be opened: %1").arg(db.lastError()));
            return;
        }
        if (q.value(0).toInt() != 1) {
            fail(m_opt.outFile, {},
                 QStringLiteral("is not a bank database; it was left as it is: name the "
                                "trainer's database or a file that does not exist yet"));
            return;
        }
        if (!db.transaction("BEGIN")) {
            fail(m_opt.outFile, {}, QStringLiteral("cannot be written: %1").arg(db.lastError()));
            return;
        }
        // Where the same exam row and question come back, the learner's state comes back with them.
        const bool ok =
            db.runScript(schema()) &&
            exec(db, QStringLiteral("CREATE TEMP TABLE KeptMark AS SELECT SubID FROM Sub WHERE "
                                    "WrongMark = true")) &&
            exec(db,
                 QStringLiteral(
                     "CREATE TEMP TABLE KeptRotation AS SELECT ChapterID, SubjectID, CarTypeSubID, "
                     "AreaSubID, JudgeCurCount, OneCurCount, MoreCurCount FROM ExamInfo")) &&
            exec(db, QStringLiteral("DELETE FROM Sub")) &&
            exec(db, QStringLiteral("DELETE FROM Chapter")) &&
            exec(db, QStringLiteral("DELETE FROM ExamInfo")) &&
            exec(db, QStringLiteral("DELETE FROM SubFormat")) &&
            exec(db, QStringLiteral("DELETE FROM SubHardEasy")) &&
            exec(db, QStringLiteral("DELETE FROM SubType")) &&
            exec(db, QStringLiteral("DELETE FROM Area")) &&
            exec(db, QStringLiteral("DELETE FROM SubPicture")) && fill(db) &&
            exec(db, QStringLiteral("UPDATE Sub SET WrongMark = true WHERE SubID IN (SELECT SubID "
                                    "FROM temp.KeptMark)")) &&
            // Used questions that are gone, or moved to another chapter or form, leave the
            // rotation.
            exec(db,
                 QStringLiteral(
                     "CREATE TEMP TABLE Dropped AS SELECT ChapterID, SubFormatID, count(*) AS N "
                     "FROM FinishedSub f WHERE NOT EXISTS (SELECT 1 FROM Sub s WHERE s.SubID = "
                     "f.SubID AND s.ChapterID = f.ChapterID AND s.SubFormatID = f.SubFormatID) "
                     "GROUP BY ChapterID, SubFormatID")) &&
            exec(db, QStringLiteral("UPDATE ExamInfo SET %1, %2, %3")
                         .arg(rotation("Judge", 1), rotation("One", 2), rotation("More", 3))) &&
            keepLearnersRows(db) && exec(db, QStringLiteral("DROP TABLE temp.KeptMark")) &&
            exec(db, QStringLiteral("DROP TABLE temp.KeptRotation")) &&
            exec(db, QStringLiteral("DROP TABLE temp.Dropped"));
        if (!ok || !db.transaction("COMMIT")) {
            if (ok)
                fail(m_opt.outFile, {},
                     QStringLiteral("cannot be written: %1").arg(db.lastError()));
            db.transaction("ROLLBACK");
        }
    }

    // The learner's rows that name a question: those of questions that are gone are deleted
    // (in the caller's transaction), and every table's kept and removed rows are reported.
    // Tables the trainer has not created yet are skipped.
    bool keepLearnersRows(Database &db)
    {
        const QString gone = QStringLiteral("SubID NOT IN (SELECT SubID FROM Sub)");
        const struct
        {
            const char *label, *table;
            QString gone; // empty: the rows name no question
        } tables[] = {
            {"grades", "EmpGrade", {}},
            {"wrong marks", "temp.KeptMark", gone},
            {"favourites", "Favourite", gone},
            {"review rows", "ReviewSchedule", gone},
            {"logged answers", "AnswerLog", gone},
            {"saved sequential answers", "LastOrderSub", gone},
            // Used questions that are gone, or moved to another chapter or form, leave the
            // rotation.
            {"exam rotation rows", "FinishedSub",
             QStringLiteral("NOT EXISTS (SELECT 1 FROM Sub s WHERE s.SubID = FinishedSub.SubID AND "
                            "s.ChapterID = FinishedSub.ChapterID AND s.SubFormatID = "
                            "FinishedSub.SubFormatID)")},
        };
        for (const auto &t : tables) {
            const QString table = QLatin1String(t.table);
            if (!table.startsWith(u"temp.") &&
                number(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                          "'table' AND name = '%1'")
                               .arg(table)) != 1)
                continue;
            const int all = number(db, QStringLiteral("SELECT count(*) FROM %1").arg(table));
            const int removed =
                t.gone.isEmpty()
                    ? 0
                    : number(db,
                             QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, t.gone));
            if (all < 0 || removed < 0 ||
                (removed > 0 &&
                 !exec(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, t.gone))))
                return false;
            m_learnerRows.append(
                QStringLiteral("learner's %1: %2 kept, %3 removed with their questions")
                    .arg(QLatin1String(t.label))
                    .arg(all - removed)
                    .arg(removed));
        }
        return true;
    }

    // The first value of a query's first row; -1 after an error.
    int number(Database &db, const QString &sql)
    {
        Query q;
        if (db.run(q, sql, {}, true)) return q.value(0).toInt();
        fail(m_opt.outFile, {}, QStringLiteral("database error: %1").arg(q.lastError()));
        return -1;
    }

    // The kept used count of one form, less the used questions that left the rotation.
    static QString rotation(const char *form, int formId)
    {
        return QStringLiteral(
                   "%1CurCount = max(0, coalesce((SELECT k.%1CurCount FROM temp.KeptRotation k "
                   "WHERE "
                   "k.ChapterID = ExamInfo.ChapterID AND k.SubjectID = ExamInfo.SubjectID AND "
                   "k.CarTypeSubID = ExamInfo.CarTypeSubID AND k.AreaSubID = ExamInfo.AreaSubID), "
                   "0) - "
                   "coalesce((SELECT d.N FROM temp.Dropped d WHERE d.ChapterID = "
                   "ExamInfo.ChapterID "
                   "AND d.SubFormatID = %2), 0))")
            .arg(QLatin1String(form))
            .arg(formId);
    }

    bool fill(Database &db)
    {
        bool ok = true;
        for (const char *t : {"SubFormat", "SubHardEasy", "SubType"}) {
            const QString table = QString::fromLatin1(t);
            const QStringList names = m_lookups.value(table);
            for (int i = 0; i < names.size() && ok; ++i)
                ok = exec(db, QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table),
                          {i + 1, names.at(i)});
        }
        for (int i = 0; i < m_areas.size() && ok; ++i)
            ok = exec(db, QStringLiteral("INSERT INTO Area VALUES (?, ?)"), {i + 1, m_areas.at(i)});
        for (const Chapter &c : std::as_const(m_chapters)) {
            if (!ok) break;
            ok = exec(db, QStringLiteral("INSERT INTO Chapter VALUES (?, ?, ?, ?, ?)"),
                      {c.id, c.mark, c.name, c.desc, c.shortDesc});
        }
        for (const QuotaRow &r : std::as_const(m_quotas)) {
            if (!ok) break;
            ok = exec(
                db,
                QStringLiteral(
                    "INSERT INTO ExamInfo (ChapterID, SubjectID, CarTypeSubID, AreaSubID, "
                    "JudgeCount, "
                    "OneCount, MoreCount, JudgeCurCount, OneCurCount, MoreCurCount, "
                    "JudgeFactCount, "
                    "OneFactCount, MoreFactCount) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?)"),
                {r.chapter, r.subject, r.carType, r.area, r.count[0], r.count[1], r.count[2],
                 stock(r.chapter, 1), stock(r.chapter, 2), stock(r.chapter, 3)});
        }
        for (const Question &q : std::as_const(m_questions)) {
            if (!ok) break;
            // A slot without an option is NULL, never an empty text.
            auto option = [&](int i) {
                return i < q.options.size() ? QVariant(Codec::StrToCode(q.options.at(i)))
                                            : QVariant();
            };
            ok = exec(db,
                      QStringLiteral(
                          "INSERT INTO Sub (SubID, ChapterID, SubFormatID, SubMark, SubContent, "
                          "SubContentPic, SubContentPicType, AAnswer, BAnswer, CAnswer, DAnswer, "
                          "SubAnswer, "
                          "SubAnalyse, SubAnalysePic, SubAnalysePicType, WrongMark, IsSurplus, "
                          "SubHardEasyID, SubTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?, ?, "
                          "false, ?, ?, ?)"),
                      {q.id, q.chapter, q.form, q.mark, Codec::StrToCode(q.stem), q.pic, q.picType,
                       option(0), option(1), option(2), option(3), Codec::StrToCode(q.answer),
                       Codec::StrToCode(q.explain), q.explainPic, q.explainPicType, q.surplus,
                       q.difficulty, q.topic});
        }
        for (auto it = m_pictures.begin(); it != m_pictures.end() && ok; ++it) {
            const qsizetype dot = it.key().lastIndexOf(u'.');
            ok = exec(db,
                      QStringLiteral("INSERT INTO SubPicture (Name, Type, Data) VALUES (?, ?, ?)"),
                      {it.key().left(dot), it.key().mid(dot + 1), it.value()});
        }
        if (ok && !m_opt.catalogueFile.isEmpty() && !m_catalogue.write(db)) {
            fail(m_opt.outFile, {}, QStringLiteral("database error: %1").arg(db.lastError()));
            ok = false;
        }
        return ok;
    }

    void summarise()
    {
        QMap<int, std::array<int, Forms>> perChapter;
        int pictured = 0, fewOptions = 0;
        for (const Question &q : std::as_const(m_questions)) {
            ++perChapter[q.chapter][q.form - 1];
            pictured += q.pic.isEmpty() ? 0 : 1;
            fewOptions += q.form != 1 && q.options.size() < 4;
        }
        for (auto it = perChapter.begin(); it != perChapter.end(); ++it)
            m_result.summary.append(QStringLiteral("chapter %1: %2 judge, %3 single, %4 multi")
                                        .arg(it.key())
                                        .arg(it.value()[0])
                                        .arg(it.value()[1])
                                        .arg(it.value()[2]));
        for (const QString &key : std::as_const(m_pointOrder)) {
            const Point &p = m_points[key];
            QString line =
                QStringLiteral("point %1 (%2): %3").arg(key, p.name).arg(m_pointCount.value(key));
            if (p.pictured) line += QStringLiteral(", %1 pictured").arg(m_pointPictured.value(key));
            if (p.min) line += QStringLiteral(", minimum %1").arg(p.min);
            m_result.summary.append(line);
        }
        if (!m_points.isEmpty() && m_pointCount.value(QString()))
            m_result.summary.append(
                QStringLiteral("point none: %1").arg(m_pointCount.value(QString())));
        if (fewOptions)
            m_result.summary.append(
                QStringLiteral("%1 choice questions with fewer than four options (the rest NULL)")
                    .arg(fewOptions));
        if (m_judgedFromOptions)
            m_result.summary.append(
                QStringLiteral(
                    "%1 questions with the options 正确/错误 stored as judgement questions")
                    .arg(m_judgedFromOptions));
        m_result.summary += m_figures;
        if (m_result.ok) m_result.summary += m_learnerRows;
        m_result.summary.append(
            QStringLiteral("%1 questions, %2 with a picture, %3 stored pictures")
                .arg(m_questions.size())
                .arg(pictured)
                .arg(m_pictures.size()));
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
    QHash<QString, Point> m_points;
    QStringList m_pointOrder;
    QList<ChapterTotal> m_totals;
    QHash<QString, QString> m_pictureFiles;    // file name -> path
    QHash<QString, QByteArray> m_pictureBytes; // path -> checked bytes
    QMap<QString, QByteArray> m_pictures;      // "name.type" -> stored bytes
    QList<Question> m_questions;
    QHash<int, QString> m_ids;
    int m_judgedFromOptions = 0;  // questions with the options 正确/错误 stored as judgement
    QSet<int> m_importedChapters; // chapters an added folder brings (and replaces)
    QSet<int> m_replacedIds;      // base questions of the chapters an added folder replaced
    QHash<int, int> m_usualTopic; // chapter -> its usual topic
    QHash<int, int> m_stock;
    QHash<QString, int> m_pointCount, m_pointPictured;
    QStringList m_figures;
    QSet<std::pair<QString, QString>> m_pending, m_pendingFailed; // {scope, rule}
    QStringList m_learnerRows; // what an update kept and removed of the learner's tables
    MaterialCatalogue m_catalogue;
};

} // namespace

BankCompileResult compileBank(const BankCompileOptions &options)
{
    return Compiler(options).run();
}
