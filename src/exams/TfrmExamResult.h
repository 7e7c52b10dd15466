#pragma once

#include <QDialog>

class QLabel;

// The result of a mock exam: a face and three lines, closed with the window's close button.
class TfrmExamResult : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmExamResult(QWidget *parent = nullptr);

    int Score = 0; // set before showing

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();

    QLabel *m_imgFace;
    QLabel *m_lblHint1;
    QLabel *m_lblHint2;
    QLabel *m_lblHint3;
};
