#include "SvgVariant.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace {
const QString OnlyAttribute = QStringLiteral("data-only");
}

SvgVariant::SvgVariant(const QByteArray &source) : m_text(QString::fromUtf8(source))
{
    QXmlStreamReader reader(m_text);
    bool root = true;
    int depth = 0;
    QList<std::pair<int, Range>> open; // variant elements not closed yet, with their depth
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!open.isEmpty() && open.constLast().first == depth) {
                Range range = open.takeLast().second;
                range.to = reader.characterOffset();
                m_ranges.append(range);
            }
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const auto attributes = reader.attributes();
            if (root) {
                root = false;
                m_variants = attributes.value(QStringLiteral("data-variants"))
                                 .toString()
                                 .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                m_frames = attributes.value(QStringLiteral("data-frames")).toInt();
                for (const auto &d : attributes.value(QStringLiteral("data-delay"))
                                         .toString()
                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    m_delays.append(d.toInt());
                for (int i = 1; i <= m_frames; ++i)
                    m_variants.append(QString::number(i));
            } else if (attributes.hasAttribute(OnlyAttribute)) {
                const QStringList only = attributes.value(OnlyAttribute)
                                             .toString()
                                             .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // The start tag ends here; '<' cannot occur inside it, so the last one
                // before this point opens it.
                const qsizetype from =
                    m_text.lastIndexOf(QLatin1Char('<'), reader.characterOffset() - 1);
                open.append({depth, Range{from, 0, only}});
            }
        }
    }
    if (reader.hasError()) {
        m_error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return;
    }
    std::sort(m_ranges.begin(), m_ranges.end(),
              [](const Range &a, const Range &b) { return a.from < b.from; });
    m_valid = true;
}

int SvgVariant::frameDelay(int i) const
{
    if (m_delays.isEmpty()) return 100;
    return m_delays.value(i, m_delays.constLast());
}

QByteArray SvgVariant::select(const QString &variant) const
{
    if (variant.isEmpty()) return m_text.toUtf8();
    QString out;
    qsizetype at = 0;
    for (const Range &range : m_ranges) {
        if (range.from < at) continue; // inside a range already dropped
        if (range.only.contains(variant)) continue;
        out += QStringView(m_text).mid(at, range.from - at);
        at = range.to;
    }
    out += QStringView(m_text).mid(at);
    return out.toUtf8();
}
