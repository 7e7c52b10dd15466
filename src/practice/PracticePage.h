#pragma once

#include <QPixmap>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

class AppContext;
class ExamRun;
class PathBar;
class PlanBar;
class PracticeSession;
class QuestionPanel;
class QuestionTools;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTimer;
class SubListGrid;
struct TKeyboardInfo;
struct TSub;

// The page "试题练习": one question of the current set with its options, answer buttons,
// navigation, statistics, the navigator grid and the explanation. Practice and the mock
// exam both run on it; the set and the mode live in the practice session, a running exam
// in the exam run the page is bound to: while it runs, no answer, mark, explanation or
// right/wrong colour shows.
class PracticePage : public QWidget
{
    Q_OBJECT
public:
    static inline const QString ShowAnswerText = QStringLiteral("显示答案");
    static inline const QString HideAnswerText = QStringLiteral("隐藏答案");
    // The settings key of "答错显示答案" (0 or 1).
    static inline const QString SettingsSection = QStringLiteral("Practice");
    static inline const QString ShowAnswerOnWrongKey = QStringLiteral("ShowAnswerOnWrong");

    PracticePage(AppContext &context, PracticeSession &session, const TKeyboardInfo &keys,
                 QWidget *parent = nullptr);

    PracticeSession &session() const { return m_session; }

    // Binds the page to the exam run it shows: its clock, its running and handed-in state.
    void bindExam(ExamRun *run);

    // Loads a set through the session and shows it; false (set and screen unchanged) when
    // there is none.
    bool OpenQuestionSet(const QString &condition, int order, const QVariantList &params = {});
    bool OpenSequentialSet(bool resume);
    // Shows the set the session holds now (after a load by someone else, such as a paper).
    void showLoadedSet();

    // Puts entry n of the set on the page; callers set CurrentIndex themselves.
    void ShowQuestion(int n);
    // Prepares the page for a mode: which buttons, labels and the clock show.
    void SetModeLayout(const QString &mode);
    // Rebuilds the path bar from the three path texts.
    void SetPathBar(const QStringList &pathTexts);
    QStringList pathTexts() const { return m_pathTexts; }

    // The key handler of the page: the released key (virtual-key code) answers or moves.
    // True when the key was consumed.
    bool FormKeyUp(int key);

    // After a hand-in: "重新出题", the right answers and the marks show; question 1.
    void showExamReview();

    // The bound exam run is running (asked of the run, never of a button or the mode).
    bool examRunning() const;
    // The bound exam run's paper was handed in (review).
    bool handedIn() const;

    QLabel *lblTime() const { return m_lblTime; }
    QPushButton *btnNewExam() const { return m_btnNewExam; }
    SubListGrid *sgSubList() const { return m_sgSubList; }
    QuestionPanel *questionPanel() const { return m_question; }
    void setAnswerShown(bool shown);
    // The lower tab "试题分析" (the simulation exam hides it).
    void setExplanationTabVisible(bool visible);
    // The question picture on screen, unscaled; null when none.
    QPixmap subPicture() const;

Q_SIGNALS:
    // "清空所有错题" emptied the book: the bank selection should open.
    void wrongBookCleared();
    // A click on the question picture or its animation (the enlarged view opens them).
    void subPictureClicked();
    void subMovieClicked();
    // A click on an entry of the path bar.
    void pathEntryClicked(int index);
    // "交卷" while the exam runs (the button is disabled until the handler returns).
    void handInClicked();
    // "重新出题" in the review.
    void newPaperClicked();

private:
    static inline const QString Letters[4] = {QStringLiteral("A"), QStringLiteral("B"),
                                              QStringLiteral("C"), QStringLiteral("D")};

    void buildUpperPanel(QWidget *panel);
    void buildLowerPanel(QWidget *panel);
    void showExplanation(const TSub &q);
    void fitExplanationPicture();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void examStateChanged();
    void btnRepeatExamClick();
    void refreshStatistics();
    void focusGridOnList();
    void setJumpButtonsEnabled(bool on);

    void btnAClick(QPushButton *button);
    void btnOKClick();
    void judge(const QString &answer);
    void revealAnswer();
    void endReveal();
    void btnLastClick();
    void btnNextClick();
    void btnHintResultClick();
    void pcSubPageChange(int index);
    void sgSubListMouseDown(int number);
    void pbPlanMouseDown(int x);
    void btnSetErrorClick();
    void N2Click();
    void N3Click();
    void playSound(const QString &name);

    AppContext &m_ctx;
    PracticeSession &m_session;
    const TKeyboardInfo &m_keys;
    QStringList m_pathTexts;
    quint64 m_shown = 0; // counts the questions put on screen; pauses check it
    int m_onScreen = 0;  // the question on screen; 0 after a load
    ExamRun *m_exam = nullptr;
    // The question whose answer a wrong answer revealed (0: none), and what showed before.
    int m_revealed = 0;
    bool m_shownBeforeReveal = false;
    int m_tabBeforeReveal = 0;
    bool m_fitting = false;

    PathBar *m_pbMainPath = nullptr;
    QuestionPanel *m_question = nullptr;
    QLabel *m_lblRightAnswer = nullptr;
    QLabel *m_lblRightAnswer1 = nullptr;
    QLabel *m_lbl2 = nullptr;
    QLabel *m_lblMyAnswer1 = nullptr;
    QLabel *m_lblSubResultMark = nullptr;
    QLabel *m_lblTimeHint = nullptr;
    QLabel *m_lblTime = nullptr;
    QPushButton *m_btn[4] = {};
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnLast = nullptr;
    QPushButton *m_btnNext = nullptr;
    QPushButton *m_btnSetError = nullptr;
    QPushButton *m_mbSetError = nullptr;
    QMenu *m_pmSetError = nullptr;
    QAction *m_N1 = nullptr;
    QPushButton *m_btnHintResult = nullptr;
    QPushButton *m_btnRepeatExam = nullptr;
    QPushButton *m_btnNewExam = nullptr;
    QLabel *m_lblRightRate = nullptr;
    QLabel *m_lblAllAndRight = nullptr;
    PlanBar *m_pbPlan = nullptr;
    QTabWidget *m_pcSub = nullptr;
    SubListGrid *m_sgSubList = nullptr;
    QTextBrowser *m_reSubAnalyse = nullptr;
    QCheckBox *m_cbToNextSub = nullptr;
    QCheckBox *m_cbShowAnswerOnWrong = nullptr;
    QCheckBox *m_cbSoundHint = nullptr;
    QuestionTools *m_tools = nullptr;
};
