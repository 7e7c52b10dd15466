#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

class QLabel;
class SectionButton;

// The picture header of the main window: the header picture, four section buttons with
// their three picture states, and the school logo at the right. Pressing on the header
// picture drags the window.
class HeaderPanel : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Sections[4] = {QStringLiteral("首页"), QStringLiteral("理论学习"),
                                               QStringLiteral("驾考课堂"),
                                               QStringLiteral("学员信息")};

    explicit HeaderPanel(QWidget *parent = nullptr);

    // The header picture and the start state of the section pictures.
    void loadPictures();
    QList<SectionButton *> sectionButtons() const { return m_sections; }
    SectionButton *sectionButton(const QString &section) const;
    QLabel *imgHead() const { return m_imgHead; }
    QLabel *imgSchoolLogo() const { return m_imgSchoolLogo; }
    // Shows the logo file, proportionally; an unreadable file leaves it empty.
    void setSchoolLogo(const QString &path);

Q_SIGNALS:
    // A click on a section's picture or label: the section name.
    void sectionClicked(const QString &section);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pnlWebSchoolMouseEnter(SectionButton *panel);
    void pnlWebSchoolMouseLeave(SectionButton *panel);
    void imgHeadMouseDown(const QPoint &globalPos);

    QLabel *m_imgHead;
    QLabel *m_imgSchoolLogo;
    QList<SectionButton *> m_sections;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
