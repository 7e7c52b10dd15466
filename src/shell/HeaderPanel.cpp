#include "HeaderPanel.h"

#include "SectionButton.h"
#include "ui/SkinPicture.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
const char *const Roles[4] = {"WebSchool", "TheoryStudy", "DriveSchool", "StudentInfo"};
const int Lefts[4] = {16, 92, 168, 244};
} // namespace

HeaderPanel::HeaderPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlHead"));
    setFixedHeight(100);
    m_imgHead = new QLabel(this);
    m_imgHead->setObjectName(QStringLiteral("imgHead"));
    m_imgHead->setScaledContents(true);
    m_imgHead->installEventFilter(this);
    m_imgSchoolLogo = new QLabel(this);
    m_imgSchoolLogo->setObjectName(QStringLiteral("imgSchoolLogo"));
    m_imgSchoolLogo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 4; ++i) {
        auto *button = new SectionButton(QString::fromLatin1(Roles[i]), Sections[i], this);
        button->move(Lefts[i], 10);
        connect(button, &SectionButton::imageClicked, this,
                [this, i] { Q_EMIT sectionClicked(Sections[i]); });
        connect(button, &SectionButton::labelClicked, this,
                [this, button] { Q_EMIT sectionClicked(button->caption()); });
        connect(button, &SectionButton::mouseEntered, this,
                [this, button] { pnlWebSchoolMouseEnter(button); });
        connect(button, &SectionButton::mouseLeft, this,
                [this, button] { pnlWebSchoolMouseLeave(button); });
        m_sections << button;
    }
}

SectionButton *HeaderPanel::sectionButton(const QString &section) const
{
    for (int i = 0; i < 4; ++i)
        if (Sections[i] == section) return m_sections.at(i);
    return nullptr;
}

void HeaderPanel::loadPictures()
{
    Media::LoadSkinPicture(m_imgHead, QStringLiteral("Head"));
    for (SectionButton *b : m_sections)
        b->setPictureState(b->mark() ? 2 : 1);
}

void HeaderPanel::setSchoolLogo(const QString &path)
{
    QPixmap logo;
    if (path.isEmpty() || !logo.load(path)) {
        m_imgSchoolLogo->clear();
        return;
    }
    m_imgSchoolLogo->setPixmap(
        logo.scaled(m_imgSchoolLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void HeaderPanel::paintEvent(QPaintEvent *)
{
    // Under the header picture; what shows when the picture is missing.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(58, 140, 222));
    g.setColorAt(1, QColor(20, 86, 170));
    p.fillRect(rect(), g);
}

void HeaderPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_imgHead->setGeometry(rect());
    // The tray menu's button, where the desktop has no tray, has the corner; the school's
    // logo stays left of it.
    auto *menu = findChild<QWidget *>(QStringLiteral("btnTrayMenu"), Qt::FindDirectChildrenOnly);
    const int logoRight = menu ? width() - 34 : width() - 16;
    m_imgSchoolLogo->setGeometry(logoRight - 260, 10, 260, 80);
    if (menu) {
        menu->setGeometry(width() - 30, 3, 26, 26);
        menu->raise();
    }
}

void HeaderPanel::pnlWebSchoolMouseEnter(SectionButton *panel)
{
    if (panel->mark() == 0) panel->setPictureState(3);
}

void HeaderPanel::pnlWebSchoolMouseLeave(SectionButton *panel)
{
    if (panel->mark() == 0) panel->setPictureState(1);
}

void HeaderPanel::imgHeadMouseDown(const QPoint &globalPos)
{
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) return;
    // Without a window manager move, the window follows the mouse itself.
    m_dragging = true;
    m_dragOffset = globalPos - window()->frameGeometry().topLeft();
}

bool HeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_imgHead) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            imgHeadMouseDown(e->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            auto *e = static_cast<QMouseEvent *>(event);
            window()->move(e->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
