#include "PlanBar.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

PlanBar::PlanBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbPlan"));
    setFixedHeight(14);
    setCursor(Qt::PointingHandCursor);
}

void PlanBar::setMaximum(int maximum)
{
    m_maximum = std::max(0, maximum);
    update();
}

void PlanBar::setValue(int value)
{
    m_value = value;
    update();
}

void PlanBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(150, 180, 215));
    p.setBrush(QColor(236, 243, 251));
    p.drawRoundedRect(frame, 3, 3);
    if (m_maximum <= 0 || m_value <= 0) return;
    const double share = std::min(1.0, double(m_value) / m_maximum);
    QRectF done = frame.adjusted(1, 1, -1, -1);
    done.setWidth(done.width() * share);
    QLinearGradient g(done.topLeft(), done.bottomLeft());
    g.setColorAt(0, QColor(120, 190, 250));
    g.setColorAt(0.5, QColor(40, 130, 220));
    g.setColorAt(1, QColor(20, 95, 185));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(done, 2, 2);
}

void PlanBar::mousePressEvent(QMouseEvent *event)
{
    Q_EMIT pressedAt(event->position().toPoint().x());
}
