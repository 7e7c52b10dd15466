#pragma once

#include <QObject>
#include <QString>

#include <functional>

class MenuColumn;
class QToolButton;
class TfrmMain;

// The menu of the section "理论学习" and its one dispatcher: bank selection, the practice
// modes, the exams, the key settings and the two web links.
class TheoryMenu : public QObject
{
    Q_OBJECT
public:
    TheoryMenu(TfrmMain &frame, MenuColumn *column);

    MenuColumn *column() const { return m_column; }
    // Clicks the entry with that caption (blanks around it ignored).
    void click(const QString &caption);

    // Runs a mock exam after the learner confirmed identity number and name: page
    // clean-up, layout, mode, paper, path bar. Set by the mock exam; until then the
    // confirmation leads nowhere.
    std::function<void()> startMockExam;

private:
    void tb1aClick(QToolButton *entry);
    void setModeLayout(const QString &mode);

    TfrmMain &m_frame;
    MenuColumn *m_column;
};
