#include "SectionButton.h"

#include "ui/UiFonts.h"
#include "ui/SkinPicture.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

SectionButton::SectionButton(const QString &role, const QString &caption, QWidget *parent)
    : QWidget(parent), m_prefix(role)
{
    setObjectName(u"pnl"_qs + role);
    setFixedSize(75, 85);
    m_image = new QLabel(this);
    m_image->setObjectName(u"img"_qs + role);
    m_image->setGeometry(rect());
    m_image->setScaledContents(true);
    m_image->setCursor(Qt::PointingHandCursor);
    m_image->installEventFilter(this);
    m_label = new QLabel(caption, this);
    m_label->setObjectName(u"lbl"_qs + role);
    m_label->setFont(UiFonts::songti(12, true));
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(0, 62, 75, 18);
    m_label->setCursor(Qt::PointingHandCursor);
    m_label->installEventFilter(this);
}

QString SectionButton::caption() const
{
    return m_label->text();
}

void SectionButton::setPictureState(int state)
{
    m_picture = m_prefix + QString::number(state);
    Media::LoadSkinPicture(m_image, m_picture);
    update();
}

void SectionButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    Q_EMIT mouseEntered();
}

void SectionButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    Q_EMIT mouseLeft();
}

void SectionButton::paintEvent(QPaintEvent *)
{
    // Without its picture the button still shows its state.
    if (m_image->pixmap().isNull() && !m_picture.endsWith(u'1')) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(255, 255, 255, 150));
        p.setBrush(QColor(255, 255, 255, m_picture.endsWith(u'2') ? 70 : 40));
        p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 4.5, -2.5, -2.5), 6, 6);
    }
}

bool SectionButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == m_image)
            Q_EMIT imageClicked();
        else if (watched == m_label)
            Q_EMIT labelClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
