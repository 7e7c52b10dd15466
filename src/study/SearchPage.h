#pragma once

#include "QuestionSearch.h"

#include <QWidget>

class AppContext;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The page "试题搜索": words → the questions of the current bank whose stem, options or
// explanation hold them, each with a snippet of its stem; one hit or all of them open in
// practice. The page keeps one search index for the run.
class SearchPage : public QWidget
{
    Q_OBJECT
public:
    explicit SearchPage(AppContext &context, QWidget *parent = nullptr);

    // Searches for the words (also put into the search box).
    void search(const QString &words);
    const QList<QuestionSearch::Hit> &hits() const { return m_hits; }

Q_SIGNALS:
    // These hits should open in practice.
    void openWanted(const QList<QuestionSearch::Hit> &hits);

private:
    void openSelected();

    AppContext &m_ctx;
    QuestionSearch m_search;
    QList<QuestionSearch::Hit> m_hits;
    QLineEdit *m_edtSearch = nullptr;
    QLabel *m_lblCount = nullptr;
    QListWidget *m_lvHits = nullptr;
    QPushButton *m_btnOpenHit = nullptr;
    QPushButton *m_btnOpenAll = nullptr;
};
