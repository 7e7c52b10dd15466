#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "TfrmAswerHint.h"
#include "TfrmConfirmRefer.h"
#include "ui/KeyStrokes.h"

struct TKeyboardInfo;

class AppContext;
class ExamRun;
class QLabel;
class QLineEdit;
class QPushButton;
class QuestionPanel;

// The simulation exam window, laid out like the examination terminal: a sign-in panel, then
// the exam panel with the learner's photo and details, the question, the answer buttons, a
// numbered list of all questions and the picture area. Every answer is judged when the
// learner leaves the question (a wrong one shows the correct-answer window once and locks the
// question); the paper is recorded in the rotation at each start. The exam itself (paper,
// clock, hand-in, grade) is the exam run the window binds to.
class TfrmMockExam : public QWidget
{
    Q_OBJECT
public:
    static inline const QString CloseQuestion = QStringLiteral("是否要退出模拟考试！");
    static inline const QString EmptyFieldsText = QStringLiteral("身份证号和考生姓名不能为空！");

    // Draws a paper for the learner's selection and makes the window for it (not yet shown);
    // null, with a message, when there is no paper or it holds more questions than the list
    // has numbers. One window at a time: while one is open, that one is returned.
    static TfrmMockExam *open(AppContext &context, ExamRun &run, const TKeyboardInfo &keys);
    // The open window, or null.
    static TfrmMockExam *instance();

    TfrmMockExam(AppContext &context, ExamRun &run, const TKeyboardInfo &keys,
                 QWidget *parent = nullptr);
    ~TfrmMockExam() override;

    ExamRun &run() const { return m_run; }
    // From the sign-in (or a re-take) until the review opens.
    bool examRunning() const { return m_examRunning; }
    bool failWarningShown() const { return m_failWarningShown; }
    // Number labels the list has (100 for "科目一", 50 for "科目四").
    int listSize() const { return static_cast<int>(m_list.size()); }
    QLabel *listLabel(int n) const;
    QuestionPanel *questionPanel() const { return m_question; }
    // The dialog or correct-answer window open over this window, or null.
    TfrmConfirmRefer *confirmRefer() const { return m_confirm; }
    TfrmAswerHint *answerHint() const { return m_hint; }

    void btnMockExamLoginClick();
    // Puts question n on the exam panel.
    void DisplayQuestion(int n);
    // Colours the list after a move from question old to question now.
    void RecolourList(int now, int old);
    // The click of an answer button (0 btnA .. 3 btnD).
    void answerClick(int button);
    // Takes the ticks of a multiple-choice question as its answer (Return or keypad Enter).
    void confirmTicks();
    void goToQuestion(int t);
    void btnLastClick();
    void btnNextClick();
    void btnReferClick();
    // After "查看错题": the paper in review, question 1.
    void EnterReview();
    // A released key (virtual-key code); true when consumed.
    bool FormKeyUp(int key);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static inline const QString Letters[4] = {QStringLiteral("A"), QStringLiteral("B"),
                                              QStringLiteral("C"), QStringLiteral("D")};

    void buildLogin();
    void buildExam();
    void buildList();
    void resetList();
    void setListCaption(int n, const QString &answer);
    void moveTo(int t, bool listFirst);
    void checkEarlyFail();
    void showAnswerHint(int n);
    void openConfirmRefer(TfrmConfirmRefer::Form form);
    void timeRanOut();
    void showPhoto();
    void startExam();
    bool setAnswerButtons(bool enabled);

    AppContext &m_ctx;
    ExamRun &m_run;
    const TKeyboardInfo &m_keys;
    bool m_examRunning = false;
    bool m_failWarningShown = false;
    bool m_quitWithoutAsking = false;
    KeyStrokes m_keyStrokes;
    QPointer<TfrmConfirmRefer> m_confirm;
    QPointer<TfrmAswerHint> m_hint;

    QWidget *m_pnlMockExamLogin = nullptr;
    QLineEdit *m_edtID = nullptr;
    QLineEdit *m_edtName = nullptr;
    QPushButton *m_btnMockExamLogin = nullptr;

    QWidget *m_pnlMockExam = nullptr;
    QLabel *m_imgMockExam = nullptr;
    QWidget *m_pnlPic = nullptr;
    QLabel *m_imgPic = nullptr;
    QLabel *m_lblName = nullptr;
    QLabel *m_lblSex = nullptr;
    QLabel *m_lblCarType = nullptr;
    QuestionPanel *m_question = nullptr;
    QPushButton *m_btn[4] = {};
    QLabel *m_lblMyAnswer = nullptr;
    QPushButton *m_btnLast = nullptr;
    QPushButton *m_btnNext = nullptr;
    QPushButton *m_btnRefer = nullptr;
    QLabel *m_lblTime = nullptr;
    QLabel *m_lblMsg = nullptr;
    QList<QLabel *> m_list; // label n at n - 1
};
