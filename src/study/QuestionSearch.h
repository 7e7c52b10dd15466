#pragma once

#include "practice/PracticeModes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class TdmMain;
struct TDriverInfo;

// Finds questions of the current bank by words in the stem, the options or the explanation.
// The stored texts stay encoded on disk: the index is built in memory from the decoded texts
// on the first search (and again after the bank selection changed) and never written out.
// Every character and every pair of neighbouring characters is indexed, so two-character
// words such as "酒驾" are found; longer words are looked up by their pairs and confirmed in
// the text. Words separated by blanks must all occur. Hits in the stem rank above hits in
// the options, which rank above hits in the explanation.
class QuestionSearch
{
public:
    struct Hit
    {
        int subId = 0;
        int chapterId = 0;
        int score = 0;
        QString snippet; // the stem, shortened around the first hit when long
    };

    // The practice mode of hits opened in practice.
    static inline const QString Mode = PracticeModes::SearchResults;

    static constexpr int StemWeight = 6, OptionWeight = 3, ExplanationWeight = 1;

    explicit QuestionSearch(TdmMain &dm) : m_dm(dm) {}

    QList<Hit> find(const TDriverInfo &driver, const QString &words, int limit = 100);
    // Forgets the index (the bank's texts changed); the next search builds it again.
    void invalidate() { m_key.clear(); }
    int indexedQuestions() const { return static_cast<int>(m_docs.size()); }

    // Practice-set condition ("and ...") for the hits, for opening them in practice.
    static QString condition(const QList<Hit> &hits);

private:
    struct Doc
    {
        int subId = 0;
        int chapterId = 0;
        QString stem, options, explanation; // decoded, case-folded
        QString shown;                      // decoded stem as shown
    };

    void build(const TDriverInfo &driver);
    const std::vector<int> *postings(const QString &term, int at, int length) const;

    TdmMain &m_dm;
    QString m_key; // the bank the index was built for
    std::vector<Doc> m_docs;
    QHash<quint32, std::vector<int>> m_grams; // one or two UTF-16 units -> docs, ascending
};
