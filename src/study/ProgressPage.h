#pragma once

#include <QWidget>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// The page "学习统计": per chapter of the current bank what was seen and answered right,
// the estimate of passing the real exam (with its interval and the answers it rests on),
// the exam history as a chart of marks over time with the pass line, the time spent and
// the questions due for review today. The chart comes from the study extras, loaded when the
// page first shows a history.
class ProgressPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressPage(AppContext &context, QWidget *parent = nullptr);

    // Reads everything again (each time the page is chosen).
    void refresh();

    // "3小时12分", "25分钟", "不到1分钟".
    static QString durationText(qint64 seconds);

Q_SIGNALS:
    // The learner searches for questions with these words.
    void searchWanted(const QString &words);
    // The learner wants to move records to or from another computer.
    void transferWanted();

private:
    AppContext &m_ctx;
    QLabel *m_lblTitle = nullptr;
    QLabel *m_lblReadiness = nullptr;
    QLabel *m_lblReadinessBasis = nullptr;
    QLabel *m_lblReadinessNote = nullptr;
    QTableWidget *m_sgChapters = nullptr;
    QLabel *m_lblExams = nullptr;
    QWidget *m_pnlScoreChart = nullptr;
    QVBoxLayout *m_chartLayout = nullptr;
    QWidget *m_chart = nullptr;
    QLabel *m_lblStudyTime = nullptr;
    QLabel *m_lblReviewDue = nullptr;
    QLineEdit *m_edtSearch = nullptr;
};
