#include "WebAddress.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace WebAddress {

namespace {

struct OpenerState
{
    QMutex mutex;
    Opener opener;
};

OpenerState &openerState()
{
    static OpenerState s;
    return s;
}

QList<qint64> numbers(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QList<qint64> out;
    for (auto it = digits.globalMatch(text); it.hasNext();)
        out << it.next().captured().left(15).toLongLong();
    return out;
}

} // namespace

std::optional<QUrl> webUrl(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // A scheme is letters before ':' that are not a host followed by its port.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const QUrl url(scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text,
                   QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || (s != u"http" && s != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

int compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> x = numbers(a);
    const QList<qint64> y = numbers(b);
    if (x.isEmpty() != y.isEmpty()) return x.isEmpty() ? -1 : 1;
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 p = x.value(i, 0);
        const qint64 q = y.value(i, 0);
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

bool isNewer(const QString &serverVersion)
{
    return compareVersions(serverVersion, ProgramVersion) > 0;
}

bool openInBrowser(const QString &address)
{
    const auto url = webUrl(address);
    if (!url) return false;
    Opener opener;
    {
        QMutexLocker lock(&openerState().mutex);
        opener = openerState().opener;
    }
    return opener && opener(*url);
}

void setOpener(Opener opener)
{
    QMutexLocker lock(&openerState().mutex);
    openerState().opener = std::move(opener);
}

} // namespace WebAddress
