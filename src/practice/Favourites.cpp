#include "Favourites.h"

#include "core/Clock.h"
#include "core/TdmMain.h"

namespace Favourites {

namespace {
const QString Execute = QStringLiteral("execute");
const QString Open = QStringLiteral("open");
} // namespace

bool add(TdmMain &dm, int subId)
{
    Query cmd;
    return dm.LocalQuery(
        cmd, QStringLiteral("INSERT OR IGNORE INTO Favourite (SubID, AddedAt) VALUES (?, ?)"),
        Execute, false, {subId, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

bool remove(TdmMain &dm, int subId)
{
    Query cmd;
    return dm.LocalQuery(cmd, QStringLiteral("DELETE FROM Favourite WHERE SubID = ?"), Execute,
                         false, {subId});
}

bool toggle(TdmMain &dm, int subId)
{
    const bool on = contains(dm, subId);
    if (!(on ? remove(dm, subId) : add(dm, subId))) return on;
    return !on;
}

bool contains(TdmMain &dm, int subId)
{
    Query q;
    return dm.LocalQuery(q, QStringLiteral("SELECT SubID FROM Favourite WHERE SubID = ?"), Open,
                         false, {subId}) &&
           q.recordCount() > 0;
}

QList<int> ids(TdmMain &dm)
{
    Query q;
    QList<int> r;
    if (!dm.LocalQuery(q, QStringLiteral("SELECT SubID FROM Favourite ORDER BY SubID"), Open,
                       false))
        return r;
    for (; !q.eof(); q.next())
        r << q.asInt(QStringLiteral("SubID"));
    return r;
}

QString condition()
{
    return QStringLiteral(" and s.SubID IN (SELECT f.SubID FROM Favourite f)");
}

} // namespace Favourites
