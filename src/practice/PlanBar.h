#pragma once

#include <QWidget>

// The progress bar along the bottom of the question area: total N, position = the question
// on screen. A press anywhere on it reports the point.
class PlanBar : public QWidget
{
    Q_OBJECT
public:
    explicit PlanBar(QWidget *parent = nullptr);

    void setMaximum(int maximum);
    int maximum() const { return m_maximum; }
    void setValue(int value);
    int value() const { return m_value; }

Q_SIGNALS:
    void pressedAt(int x);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QSize sizeHint() const override { return {200, 14}; }

private:
    int m_maximum = 0;
    int m_value = 0;
};
