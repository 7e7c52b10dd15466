#pragma once

#include <QWidget>

class AppContext;
class QLabel;
class QPushButton;

// The page "模拟考试" from which the simulation exam starts: what the exam is (time, vehicle
// class, number of questions, pass mark), the exam terminal's keyboard, and "开始答题". It
// fills itself from the learner record each time it shows.
class MockExamPage : public QWidget
{
    Q_OBJECT
public:
    explicit MockExamPage(AppContext &context, QWidget *parent = nullptr);

    // Vehicle class, count, time and pictures from the learner record.
    void fill();

Q_SIGNALS:
    // "开始答题": the simulation window should open.
    void startClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    QLabel *m_lblTime;
    QLabel *m_lblMockExamCarType1;
    QLabel *m_imgMockExam1;
    QLabel *m_lblMockExamCount1;
    QLabel *m_imgMockExam2;
};
