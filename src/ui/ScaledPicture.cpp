#include "ScaledPicture.h"

#include <QPainter>

ScaledPicture::ScaledPicture(QWidget *parent) : QWidget(parent) {}

void ScaledPicture::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void ScaledPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_pixmap.isNull())
        return;
    const QSize size = m_pixmap.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture continues beyond its edges: its outer columns stretched sideways, its
    // corner colours above and below.
    const QImage image = m_pixmap.toImage();
    painter.fillRect(QRect(0, 0, width(), target.top()), image.pixelColor(0, 0));
    painter.fillRect(QRect(0, target.bottom() + 1, width(), height() - target.bottom() - 1),
                     image.pixelColor(image.width() - 1, image.height() - 1));
    painter.drawPixmap(QRect(0, target.top(), target.left(), target.height()), m_pixmap,
                       QRect(0, 0, 1, m_pixmap.height()));
    painter.drawPixmap(QRect(target.right() + 1, target.top(), width() - target.right() - 1, target.height()),
                       m_pixmap, QRect(m_pixmap.width() - 1, 0, 1, m_pixmap.height()));
    painter.drawPixmap(target, m_pixmap);
}
