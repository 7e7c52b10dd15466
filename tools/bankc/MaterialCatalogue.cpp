#include "MaterialCatalogue.h"

#include "store/Database.h"
#include "store/Query.h"
#include "media/MaterialLayout.h"
#include "media/Packs.h"
#include "pack.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

QString packOfSection(const QString &section)
{
    static const QHash<QString, QString> packs{
        {QStringLiteral("交通标志"), QStringLiteral("Pordel")},
        {QStringLiteral("交警手势"), QStringLiteral("Glisane")},
        {QStringLiteral("事故图解"), QStringLiteral("Venthro")},
        {QStringLiteral("仪表图解"), QStringLiteral("Ulmeth")},
        {QStringLiteral("交通法规"), QStringLiteral("Drassin")},
        {QStringLiteral("考试指南"), QStringLiteral("Cobrell")}};
    return packs.value(section);
}

// Asks the pack libraries for resources, extracting into a private folder that goes away
// with the probe (the packs' folder is taken from XDG_RUNTIME_DIR at each call).
class PackProbe
{
public:
    explicit PackProbe(const QString &dir) : m_dir(dir)
    {
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tmp.path()));
    }
    ~PackProbe()
    {
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        for (QLibrary *l : std::as_const(m_libraries))
            delete l;
    }
    PackProbe(const PackProbe &) = delete;
    PackProbe &operator=(const PackProbe &) = delete;

    // Empty when the pack holds the resource with some bytes; otherwise why not.
    QString check(const QString &pack, const QString &name, const QString &type)
    {
        PackLoadFunction load = function(pack);
        if (!load) return QStringLiteral("pack %1 cannot be loaded from %2").arg(pack, m_dir);
        unsigned char result[PACK_RESULT_SIZE] = {0};
        load(QFile::encodeName(name).constData(), QFile::encodeName(type).constData(), result);
        const QString path = Packs::resultPath(result);
        if (path.isEmpty() || QFile(path).size() == 0)
            return QStringLiteral("pack %1 holds no %2 of type %3").arg(pack, name, type);
        return {};
    }

private:
    PackLoadFunction function(const QString &pack)
    {
        if (m_functions.contains(pack)) return m_functions.value(pack);
        auto *lib = new QLibrary(m_dir + QStringLiteral("/lib") + pack + QStringLiteral(".so"));
        m_libraries.append(lib);
        PackLoadFunction f = nullptr;
        if (lib->load())
            f = reinterpret_cast<PackLoadFunction>(
                lib->resolve(QStringLiteral("Load%1").arg(pack).toLatin1().constData()));
        m_functions.insert(pack, f);
        return f;
    }

    QString m_dir;
    QTemporaryDir m_tmp;
    QByteArray m_oldRuntime;
    bool m_hadRuntime = false;
    QList<QLibrary *> m_libraries;
    QHash<QString, PackLoadFunction> m_functions;
};

} // namespace

bool MaterialCatalogue::load(const QString &file, const QString &packDir, QStringList &errors)
{
    using namespace MaterialLayout;
    const qsizetype before = errors.size();
    auto fail = [&](const QString &entry, const QString &what) {
        errors.append(file + QStringLiteral(": ") +
                      (entry.isEmpty() ? QString() : entry + QStringLiteral(": ")) + what);
    };
    m_lists.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        fail({}, QStringLiteral("cannot be read"));
        return false;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        fail({}, QStringLiteral("not a JSON object (%1)").arg(err.errorString()));
        return false;
    }
    PackProbe probe(packDir);
    QHash<int, bool> seen;
    for (const auto &v : doc.object().value(QStringLiteral("lists")).toArray()) {
        const QJsonObject o = v.toObject();
        List list;
        list.id = o.value(QStringLiteral("id")).toInt();
        list.section = o.value(QStringLiteral("section")).toString();
        list.caption = o.value(QStringLiteral("caption")).toString();
        const QString entry = QStringLiteral("list %1").arg(list.id);
        if (list.id <= 0 || seen.contains(list.id)) {
            fail(entry, QStringLiteral("needs a unique id above 0"));
            continue;
        }
        seen.insert(list.id, true);
        const QString pack = packOfSection(list.section);
        if (pack.isEmpty())
            fail(entry, QStringLiteral("section \"%1\" has no pack").arg(list.section));
        if (list.caption.isEmpty()) fail(entry, QStringLiteral("has no caption"));
        for (const auto &iv : o.value(QStringLiteral("items")).toArray()) {
            const QJsonObject io = iv.toObject();
            list.items.append({io.value(QStringLiteral("name")).toString(),
                               io.value(QStringLiteral("type")).toString().toLower(),
                               io.value(QStringLiteral("caption")).toString(),
                               io.value(QStringLiteral("desc")).toString()});
        }
        if (list.items.isEmpty()) fail(entry, QStringLiteral("is empty"));
        // The page shows a list's items by name, compared as text.
        std::stable_sort(list.items.begin(), list.items.end(),
                         [](const Item &a, const Item &b) { return a.name < b.name; });
        if (!pack.isEmpty() && list.section == u"交通标志") {
            const QString why =
                probe.check(pack, u'J' + QString::number(list.id), QStringLiteral("jpg"));
            if (!why.isEmpty()) fail(entry, QStringLiteral("thumbnail: ") + why);
        }
        for (const Item &item : std::as_const(list.items)) {
            const QString itemEntry = entry + QStringLiteral(": item ") + item.name;
            if (item.name.isEmpty()) {
                fail(entry, QStringLiteral("an item has no name"));
                continue;
            }
            if (item.type == u"rtf") {
                fail(itemEntry, QStringLiteral("is RTF, which the material page cannot show; "
                                               "write it as plain text (txt)"));
                continue;
            }
            const SlotKind kind = slotKind(list.id, item.type);
            if (kind == SlotKind::None ||
                (richTextList(list.id) && item.type != u"jpg" && item.type != u"txt")) {
                fail(itemEntry, QStringLiteral("type \"%1\" fits no slot of list %2")
                                    .arg(item.type)
                                    .arg(list.id));
                continue;
            }
            if (!pack.isEmpty()) {
                const QString why = probe.check(pack, item.name, item.type);
                if (!why.isEmpty()) fail(itemEntry, why);
            }
        }
        m_lists.append(list);
    }
    std::sort(m_lists.begin(), m_lists.end(),
              [](const List &a, const List &b) { return a.id < b.id; });

    // Each slot keeps the kind its item on the first page gave it.
    auto checkSlots = [&](const QString &entry, int listId, const QList<Item> &items) {
        const int slots = layoutFor(listId).slots;
        for (qsizetype i = slots; i < items.size(); ++i) {
            const Item &first = items.at(i % slots);
            if (slotKind(listId, items.at(i).type) != slotKind(listId, first.type))
                fail(entry + QStringLiteral(": item ") + items.at(i).name,
                     QStringLiteral("type \"%1\" does not fit its slot, which shows \"%2\" (%3)")
                         .arg(items.at(i).type, first.type, first.name));
        }
    };
    QList<Item> combined;
    for (const List &l : std::as_const(m_lists)) {
        if (combinedList(l.id))
            combined += l.items;
        else
            checkSlots(QStringLiteral("list %1").arg(l.id), l.id, l.items);
    }
    checkSlots(QStringLiteral("lists %1-%2").arg(CombinedFirst).arg(CombinedLast), CombinedFirst,
               combined);
    if (m_lists.isEmpty() && errors.size() == before) fail({}, QStringLiteral("has no lists"));
    return errors.size() == before;
}

bool MaterialCatalogue::write(Database &db) const
{
    Query q;
    if (!db.run(q, QStringLiteral("DELETE FROM DriveTeachList"), {}, false) ||
        !db.run(q, QStringLiteral("DELETE FROM DriveTeach"), {}, false))
        return false;
    for (const List &l : m_lists) {
        if (!db.run(q, QStringLiteral("INSERT INTO DriveTeach VALUES (?, ?, ?)"),
                    {l.id, l.section, l.caption}, false))
            return false;
        for (const Item &i : l.items)
            if (!db.run(
                    q,
                    QStringLiteral("INSERT INTO DriveTeachList (DriveTeachID, TeachName, "
                                   "TeachCaption, TeachDesc, TeachType) VALUES (?, ?, ?, ?, ?)"),
                    {l.id, i.name, i.caption, i.desc, i.type}, false))
                return false;
    }
    return true;
}
