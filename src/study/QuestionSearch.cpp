#include "QuestionSearch.h"

#include "core/Codec.h"
#include "core/DriverInfo.h"
#include "core/TdmMain.h"
#include "practice/QuestionSet.h"

#include <QStringList>

#include <algorithm>

namespace {

QString fold(const QString &text)
{
    return text.toCaseFolded();
}

quint32 gram(QChar a)
{
    return a.unicode();
}
quint32 gram(QChar a, QChar b)
{
    return (quint32(a.unicode()) << 16) | b.unicode();
}

bool isGap(QChar c)
{
    return c.isSpace() || c.isPunct() || c.isSymbol();
}

void addGrams(QHash<quint32, std::vector<int>> &grams, const QString &text, int doc)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isGap(text.at(i))) continue;
        for (const quint32 key : {gram(text.at(i)), i + 1 < text.size() && !isGap(text.at(i + 1))
                                                        ? gram(text.at(i), text.at(i + 1))
                                                        : 0u}) {
            if (key == 0) continue;
            std::vector<int> &list = grams[key];
            if (list.empty() || list.back() != doc) list.push_back(doc);
        }
    }
}

QString snippetOf(const QString &shown, const QString &term)
{
    constexpr qsizetype Width = 40;
    if (shown.size() <= Width) return shown;
    const qsizetype at = std::max<qsizetype>(0, shown.indexOf(term, 0, Qt::CaseInsensitive));
    const qsizetype from = std::clamp<qsizetype>(at - Width / 3, 0, shown.size() - Width);
    return (from > 0 ? QStringLiteral("…") : QString()) + shown.mid(from, Width) +
           (from + Width < shown.size() ? QStringLiteral("…") : QString());
}

} // namespace

void QuestionSearch::build(const TDriverInfo &driver)
{
    m_docs.clear();
    m_grams.clear();
    Query q;
    if (!m_dm.LocalQuery(
            q,
            QStringLiteral("SELECT s.SubID, s.ChapterID, s.SubFormatID, s.SubContent, s.AAnswer, "
                           "s.BAnswer, s.CAnswer, s.DAnswer, s.SubAnalyse FROM Sub s WHERE ") +
                QuestionSet::practiceCondition(driver) +
                QStringLiteral(" ORDER BY s.ChapterID, s.SubID"),
            QStringLiteral("open"), false))
        return;
    m_docs.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        Doc d;
        d.subId = q.asInt(QStringLiteral("SubID"));
        d.chapterId = q.asInt(QStringLiteral("ChapterID"));
        d.shown = Codec::CodeToStr(q.asText(QStringLiteral("SubContent")));
        d.stem = fold(d.shown);
        if (q.asInt(QStringLiteral("SubFormatID")) != 1) {
            QStringList options;
            for (const char *column : {"AAnswer", "BAnswer", "CAnswer", "DAnswer"})
                options << Codec::CodeToStr(q.asText(QLatin1String(column)));
            d.options = fold(options.join(u'\n'));
        }
        d.explanation = fold(Codec::CodeToStr(q.asText(QStringLiteral("SubAnalyse"))));
        const int index = static_cast<int>(m_docs.size());
        addGrams(m_grams, d.stem, index);
        addGrams(m_grams, d.options, index);
        addGrams(m_grams, d.explanation, index);
        m_docs.push_back(std::move(d));
    }
}

const std::vector<int> *QuestionSearch::postings(const QString &term, int at, int length) const
{
    const quint32 key = length == 1 ? gram(term.at(at)) : gram(term.at(at), term.at(at + 1));
    const auto it = m_grams.constFind(key);
    return it == m_grams.constEnd() ? nullptr : &*it;
}

QList<QuestionSearch::Hit> QuestionSearch::find(const TDriverInfo &driver, const QString &words,
                                                int limit)
{
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(driver.SubSubID)
                            .arg(driver.SubCarTypeID)
                            .arg(driver.SubAreaID);
    if (key != m_key) {
        build(driver);
        m_key = key;
    }
    // Words: runs of characters between blanks and punctuation.
    QStringList terms;
    QString current;
    for (const QChar c : fold(words)) {
        if (isGap(c)) {
            if (!current.isEmpty()) terms << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) terms << current;
    if (terms.isEmpty()) return {};

    // Candidates: the documents holding every pair (or the single character) of every word.
    std::vector<int> candidates;
    bool first = true;
    for (const QString &t : std::as_const(terms)) {
        const int grams = t.size() == 1 ? 1 : static_cast<int>(t.size()) - 1;
        for (int i = 0; i < grams; ++i) {
            const std::vector<int> *list = postings(t, i, t.size() == 1 ? 1 : 2);
            if (!list) return {};
            if (first) {
                candidates = *list;
                first = false;
            } else {
                std::vector<int> both;
                std::set_intersection(candidates.begin(), candidates.end(), list->begin(),
                                      list->end(), std::back_inserter(both));
                candidates.swap(both);
            }
            if (candidates.empty()) return {};
        }
    }

    QList<Hit> hits;
    for (const int index : candidates) {
        const Doc &d = m_docs[static_cast<size_t>(index)];
        int score = 0;
        bool all = true;
        for (const QString &t : std::as_const(terms)) {
            const int s = (d.stem.contains(t) ? StemWeight : 0) +
                          (d.options.contains(t) ? OptionWeight : 0) +
                          (d.explanation.contains(t) ? ExplanationWeight : 0);
            if (s == 0) {
                all = false;
                break;
            }
            score += s * static_cast<int>(t.size());
        }
        if (all) hits.append(Hit{d.subId, d.chapterId, score, snippetOf(d.shown, terms.first())});
    }
    // Best first; equal scores in chapter order (the index is in chapter order).
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit &a, const Hit &b) { return a.score > b.score; });
    if (limit > 0 && hits.size() > limit) hits.resize(limit);
    return hits;
}

QString QuestionSearch::condition(const QList<Hit> &hits)
{
    QStringList ids;
    for (const Hit &h : hits)
        ids << QString::number(h.subId);
    return ids.isEmpty()
               ? QStringLiteral(" and 1 = 0")
               : QStringLiteral(" and s.SubID IN (") + ids.join(u',') + QStringLiteral(")");
}
