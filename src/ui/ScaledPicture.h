#pragma once

#include <QPixmap>
#include <QWidget>

// A picture that fills its widget as far as its proportions allow, centred on a plain
// background.
class ScaledPicture : public QWidget
{
    Q_OBJECT
public:
    explicit ScaledPicture(QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    QPixmap pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};
