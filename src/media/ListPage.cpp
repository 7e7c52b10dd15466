#include "ListPage.h"

#include "Packs.h"
#include "ui/SkinPicture.h"
#include "ui/UiFonts.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

using MaterialLayout::TDirectoryList;

namespace {
const QColor FrameNormal(255, 255, 255);
const QColor FrameFocus(244, 240, 179);
const QColor FramePress(253, 175, 109);

void setFrameColour(QWidget *frame, const QColor &colour)
{
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, colour);
    frame->setPalette(p);
}

// A text row drawn with a skin picture. The skin keeps its drawn width (its arrow stays
// beside the caption); on a wider row its last column carries on to the right edge. An
// empty size takes the skin's own; null when the skin is missing.
QPixmap rowPicture(const char *look, QSize size)
{
    const QPixmap skin = Media::SkinPicture(QString::fromLatin1(look));
    if (skin.isNull()) return {};
    if (size.isEmpty()) size = skin.size();
    QPixmap row(size);
    row.fill(Qt::white);
    QPainter painter(&row);
    const int w = qMin(skin.width(), size.width());
    painter.drawPixmap(QRect(0, 0, w, size.height()), skin, QRect(0, 0, w, skin.height()));
    if (size.width() > w)
        painter.drawPixmap(QRect(w, 0, size.width() - w, size.height()), skin,
                           QRect(skin.width() - 1, 0, 1, skin.height()));
    painter.end();
    return row;
}

void showRow(QLabel *image, const QPixmap &row)
{
    if (row.isNull())
        image->clear();
    else
        image->setPixmap(row);
}
} // namespace

ListPage::ListPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsList"));
    setWindowTitle(QStringLiteral("列表"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sbList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setPalette(white);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(white);
    layout->addWidget(m_scroll);
}

void ListPage::DiscardList()
{
    // The click that asked for a new list may still be running inside the old one: hide
    // its controls now, delete them later.
    if (m_area) {
        m_scroll->takeWidget();
        m_area->hide();
        m_area->deleteLater();
    }
    m_area = nullptr;
    m_slots.clear();
    m_entries.clear();
    m_kind = Kind::None;
}

void ListPage::BuildTextList(const QList<TDirectoryList> &entries)
{
    build(Kind::Text, entries);
}

void ListPage::BuildPictureList(const QList<TDirectoryList> &entries)
{
    build(Kind::Picture, entries);
}

void ListPage::build(Kind kind, const QList<TDirectoryList> &entries)
{
    DiscardList();
    m_kind = kind;
    m_entries = entries;
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("pnlListArea"));
    m_area->setAutoFillBackground(true);
    m_area->setPalette(palette());
    const QFont font = UiFonts::songti(15);
    for (int i = 0; i < entries.size(); ++i) {
        const TDirectoryList &e = entries.at(i);
        Slot s;
        s.panel = new QWidget(m_area);
        s.panel->setObjectName(QStringLiteral("ListPnl%1").arg(i));
        s.panel->setAutoFillBackground(true);
        s.image = new QLabel(s.panel);
        s.image->setObjectName(QStringLiteral("ListImg%1").arg(i));
        s.image->setAlignment(Qt::AlignCenter);
        s.label = new QLabel(e.Caption, kind == Kind::Text ? s.panel : m_area.data());
        s.label->setObjectName(QStringLiteral("ListLbl%1").arg(i));
        s.label->setFont(font);
        QPalette blue = s.label->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        s.label->setPalette(blue);
        setFrameColour(s.panel, FrameNormal);
        if (kind == Kind::Text) {
            s.label->setCursor(Qt::PointingHandCursor);
            s.image->setCursor(Qt::PointingHandCursor);
        } else {
            s.image->setCursor(Qt::PointingHandCursor);
            s.label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            s.label->setWordWrap(true);
            // Thumbnails exist for the sign lists only; a missing one leaves the frame empty.
            const QString path = e.Section == u"交通标志" ? Packs::signThumbnail(e.ID) : QString();
            s.thumb = QPixmap(path);
        }
        for (QWidget *w : {static_cast<QWidget *>(s.panel), static_cast<QWidget *>(s.image),
                           static_cast<QWidget *>(s.label)})
            w->installEventFilter(this);
        m_slots.append(s);
    }
    m_scroll->setWidget(m_area);
    m_area->show();
    layoutSlots();
}

void ListPage::layoutSlots()
{
    if (!m_area) return;
    const int n = static_cast<int>(m_slots.size());
    // The page width less a scroll bar, so rows keep their width whether it shows or not.
    // (The scroll area fills the page; the page's own width holds before it was laid out.)
    const int W = width() - m_scroll->verticalScrollBar()->sizeHint().width();
    int bottom = 0;
    // Text rows are all of one size: their normal picture is drawn once per layout.
    std::optional<QPixmap> normalRow;
    for (int i = 0; i < n; ++i) {
        const Slot &s = m_slots.at(i);
        if (m_kind == Kind::Text) {
            const QRect row = MaterialLayout::textRow(i, n, W);
            s.panel->setGeometry(row);
            s.image->setGeometry(0, 0, row.width(), row.height());
            // A caption wider than its row ends in "…"; the whole one is its tooltip.
            const QString caption = m_entries.at(i).Caption;
            const QString shown = s.label->fontMetrics().elidedText(caption, Qt::ElideRight,
                                                                    qMax(row.width() - 100, 100));
            s.label->setText(shown);
            s.label->setToolTip(shown == caption ? QString() : caption);
            s.label->adjustSize();
            s.label->move(90, 14);
            if (!normalRow) normalRow = rowPicture("ListNormal", s.image->size());
            showRow(s.image, *normalRow);
            bottom = qMax(bottom, row.bottom());
        } else {
            const QRect frame = MaterialLayout::pictureFrame(i, n, W);
            s.panel->setGeometry(frame);
            s.image->setGeometry(6, 6, frame.width() - 12, frame.height() - 12);
            if (!s.thumb.isNull())
                s.image->setPixmap(
                    s.thumb.scaled(s.image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            const QRect label = MaterialLayout::pictureLabel(i, n, W);
            s.label->setGeometry(label);
            bottom = qMax(bottom, label.bottom());
        }
    }
    m_area->resize(W, qMax(bottom + 11, m_scroll->viewport()->height()));
}

void ListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSlots();
}

int ListPage::slotOf(QObject *control) const
{
    for (int i = 0; i < m_slots.size(); ++i) {
        const Slot &s = m_slots.at(i);
        if (control == s.panel || control == s.image || control == s.label) return i;
    }
    return -1;
}

void ListPage::setLook(int slot, const char *look)
{
    const Slot &s = m_slots.at(slot);
    if (m_kind == Kind::Text) {
        showRow(s.image, rowPicture(look, s.image->size()));
        return;
    }
    const QByteArray l(look);
    setFrameColour(s.panel, l == "ListFocus"   ? FrameFocus
                            : l == "ListPress" ? FramePress
                                               : FrameNormal);
}

bool ListPage::eventFilter(QObject *watched, QEvent *event)
{
    const int slot = slotOf(watched);
    if (slot < 0) return QWidget::eventFilter(watched, event);
    const Slot &s = m_slots.at(slot);
    const bool clickable = watched == s.image || (m_kind == Kind::Text && watched == s.label);
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == s.panel) setLook(slot, "ListFocus");
        break;
    case QEvent::Leave:
        if (watched == s.panel) setLook(slot, "ListNormal");
        break;
    case QEvent::MouseButtonPress:
        if (clickable) setLook(slot, "ListPress");
        break;
    case QEvent::MouseButtonRelease:
        if (clickable) {
            setLook(slot, "ListFocus");
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton &&
                static_cast<QWidget *>(watched)->rect().contains(e->position().toPoint()))
                click(slot);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ListPage::click(int slot)
{
    const TDirectoryList e = m_entries.value(slot);
    if (e.Section.startsWith(MaterialLayout::ChapterSection.left(4)))
        Q_EMIT chapterClicked(e.ID, e.Section);
    else
        Q_EMIT materialClicked(e.ID);
}
