#pragma once

#include <QDialog>

class ExamRun;
class QLabel;
class QPushButton;

// The hand-in dialog of the simulation exam: asks whether to hand in, then shows the result
// in the same window and leads into the review or out of the exam. Its state is in the
// captions of its two buttons ("确认交卷"/"继续考试", then "查看错题"/"关 闭"). It cannot be
// closed from its frame or with Esc; only its buttons close it.
class TfrmConfirmRefer : public QDialog
{
    Q_OBJECT
public:
    enum class Form
    {
        Normal,    // the "交卷" button
        EarlyFail, // the wrong answers have reached the subject's limit
        TimeUp     // the clock ran out: the exam cannot go on
    };

    TfrmConfirmRefer(ExamRun &run, Form form, QWidget *parent = nullptr);

    Form form() const { return m_form; }
    // Turns the asking dialog into the time-up form (the clock ran out while it was open).
    void setForm(Form form);
    // Still asking (not yet showing the result).
    bool isAsking() const;

    // The result texts for a score: fail below the pass mark, pass from it on.
    static QString resultText(int score, int passMark);

    void btnOKClick();
    void btnCancelClick();

    // How the dialog was closed: "继续考试", "查看错题" (the review) or "关 闭" (out of the exam).
    enum class Outcome
    {
        Continue,
        Review,
        Close
    };
    Outcome outcome() const { return m_outcome; }

public Q_SLOTS:
    void reject() override {}

private:
    ExamRun &m_run;
    Form m_form;
    Outcome m_outcome = Outcome::Continue;
    QLabel *m_lbl1, *m_lbl2, *m_lbl3;
    QPushButton *m_btnOK, *m_btnCancel;
};
