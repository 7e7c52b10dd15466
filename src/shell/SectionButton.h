#pragma once

#include <QWidget>

class QLabel;

// A header section button: a transparent panel 75 × 85 with a picture filling it and a
// caption near its bottom. Its mark is 1 while its section is on show.
class SectionButton : public QWidget
{
    Q_OBJECT
public:
    // role: "WebSchool", "TheoryStudy", ...; gives the names pnl<role>, img<role>, lbl<role>
    // and the picture prefix.
    SectionButton(const QString &role, const QString &caption, QWidget *parent = nullptr);

    QString prefix() const { return m_prefix; }
    QString caption() const;
    int mark() const { return m_mark; }
    void setMark(int mark) { m_mark = mark; }
    // Shows the picture prefix + state (1 normal, 2 selected, 3 under the mouse).
    void setPictureState(int state);
    // The name of the picture on show, such as "TheoryStudy2".
    QString pictureName() const { return m_picture; }

    QLabel *image() const { return m_image; }
    QLabel *label() const { return m_label; }

Q_SIGNALS:
    void imageClicked();
    void labelClicked();
    void mouseEntered();
    void mouseLeft();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_prefix;
    QString m_picture;
    int m_mark = 0;
    QLabel *m_image;
    QLabel *m_label;
};
