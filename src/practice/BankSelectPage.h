#pragma once

#include <QWidget>

class AppContext;
class QLabel;
class QRadioButton;

// The page "题库选择": vehicle class, subject and region. A choice is written to the
// settings file at once and selects the questions of every later set.
class BankSelectPage : public QWidget
{
    Q_OBJECT
public:
    explicit BankSelectPage(AppContext &context, QWidget *parent = nullptr);

    // Turns on the buttons of the stored selection; a button that was off runs its click
    // handler as a click does, one already on does nothing.
    void applyStoredChoices();
    // Fills the three size labels by the subject button on screen.
    void CountBankSizes();

    QRadioButton *carTypeButton(int tag) const;
    QRadioButton *subjectButton(int tag) const;
    QRadioButton *areaButton(int tag) const;

private:
    void rbSelCarType1Click(QRadioButton *button);
    void rbSelSub1Click(QRadioButton *button);
    void rbSelArea1Click(QRadioButton *button);
    void turnOn(QRadioButton *button, void (BankSelectPage::*click)(QRadioButton *));

    AppContext &m_ctx;
    QLabel *m_imgSelCar = nullptr;
    QRadioButton *m_rbSelCarType[3] = {};
    QLabel *m_lblSelA[3] = {};
    QLabel *m_lblSelB[3] = {};
    QRadioButton *m_rbSelSub[2] = {};
    QLabel *m_lblSelSubHint[2] = {};
    QRadioButton *m_rbSelArea[32] = {};
};
