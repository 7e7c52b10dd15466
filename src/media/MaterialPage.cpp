#include "MaterialPage.h"

#include "ui/AnimationPlayer.h"
#include "MediaUtils.h"
#include "Packs.h"
#include "ui/RichTextPicture.h"
#include "ui/ScaledPicture.h"
#include "ui/UiFonts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using MaterialIndex::TDriveTeachInfo;
using MaterialLayout::SlotKind;

namespace {
void setBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

MaterialPage::MaterialPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsShowImage"));
    setWindowTitle(QStringLiteral("显示图像"));
    setBackground(this, Qt::white);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("pnlImageArea"));
    m_area->installEventFilter(this);
    v->addWidget(m_area, 1);

    m_bar = new QWidget(this);
    auto *h = new QHBoxLayout(m_bar);
    h->setContentsMargins(0, 6, 0, 10);
    h->addStretch();
    m_btnLastPage = new QPushButton(QStringLiteral("上一页"), m_bar);
    m_btnLastPage->setObjectName(QStringLiteral("btnLastPage"));
    m_lblPage = new QLabel(QStringLiteral("1/1"), m_bar);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_lblPage->setFont(UiFonts::songti(15, true));
    m_lblPage->setStyleSheet(QStringLiteral("color: red;"));
    m_lblPage->setAlignment(Qt::AlignCenter);
    m_lblPage->setMinimumWidth(80);
    m_btnNextPage = new QPushButton(QStringLiteral("下一页"), m_bar);
    m_btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    for (QPushButton *b : {m_btnLastPage, m_btnNextPage}) {
        b->setMinimumSize(90, 30);
        connect(b, &QPushButton::clicked, this, &MaterialPage::btnLastPageClick);
    }
    h->addWidget(m_btnLastPage);
    h->addWidget(m_lblPage);
    h->addWidget(m_btnNextPage);
    h->addStretch();
    v->addWidget(m_bar);
}

void MaterialPage::DiscardSlots()
{
    // Nothing inside a slot starts a rebuild, so the slots can go at once.
    for (const Slot &s : std::as_const(m_slots)) {
        delete s.caption;
        delete s.frame;
    }
    m_slots.clear();
}

bool MaterialPage::OpenMaterialList(int listId, const QList<TDriveTeachInfo> &items)
{
    if (items.isEmpty()) return false;
    DiscardSlots();
    m_items = items;
    m_layout = MaterialLayout::layoutFor(listId);
    const QFont font = UiFonts::songti(15);
    for (int k = 0; k < m_layout.slots; ++k) {
        Slot s;
        s.frame = new QWidget(m_area);
        s.frame->setObjectName(QStringLiteral("ImagePnl%1").arg(k));
        setBackground(s.frame, QColor(192, 220, 255));
        if (!m_layout.wholePage) {
            s.caption = new QLabel(m_area);
            s.caption->setObjectName(QStringLiteral("ImageLbl%1").arg(k));
            s.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            s.caption->setWordWrap(true);
            s.caption->setFont(font);
            s.caption->setStyleSheet(QStringLiteral("color: blue;"));
        }
        // The kind comes from the item this slot shows on the first page; a slot without
        // one there takes the first item's kind (a list keeps one type).
        const TDriveTeachInfo &model = items.value(k < items.size() ? k : 0);
        s.kind = MaterialLayout::slotKind(listId, model.TeachType);
        switch (s.kind) {
        case SlotKind::Picture:
            s.content = new ScaledPicture(s.frame);
            s.content->setObjectName(QStringLiteral("ImageImg%1").arg(k));
            break;
        case SlotKind::Gif:
        case SlotKind::Swf:
            s.content = new AnimationPlayer(s.frame);
            s.content->setObjectName(
                QString::fromLatin1(s.kind == SlotKind::Gif ? "GifImg%1" : "SwfImg%1").arg(k));
            break;
        case SlotKind::Text: {
            auto *text = new QTextBrowser(s.frame);
            text->setObjectName(QStringLiteral("TxtImg%1").arg(k));
            text->setFrameShape(QFrame::NoFrame);
            text->setReadOnly(true);
            text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            text->document()->setDocumentMargin(20);
            text->setFont(UiFonts::songti(16));
            s.content = text;
            break;
        }
        case SlotKind::None:
            break;
        }
        if (s.content) setBackground(s.content, Qt::white);
        m_slots.append(s);
    }
    m_bar->setVisible(m_layout.paging);
    layoutSlots();
    for (const Slot &s : std::as_const(m_slots)) {
        s.frame->show();
        if (s.caption) s.caption->show();
    }
    ShowPage(MaterialIndex::firstPage(listId));
    return true;
}

void MaterialPage::layoutSlots()
{
    const QSize page = m_area->size();
    const int count = static_cast<int>(m_slots.size());
    for (int k = 0; k < count; ++k) {
        const Slot &s = m_slots.at(k);
        const QRect frame = MaterialLayout::slotRect(m_layout, k, m_layout.slots, page);
        s.frame->setGeometry(frame);
        if (s.content) s.content->setGeometry(2, 2, frame.width() - 4, frame.height() - 4);
        if (s.caption) {
            // At least one line of its font: the 15-pixel caption of the grid would clip it.
            QRect caption = MaterialLayout::captionRect(m_layout, k, m_layout.slots, page);
            caption.setHeight(qMax(caption.height(), s.caption->fontMetrics().height() + 2));
            s.caption->setGeometry(caption);
        }
    }
}

bool MaterialPage::eventFilter(QObject *watched, QEvent *event)
{
    // The slot area changes size with the page and when the paging bar shows or hides.
    if (watched == m_area && event->type() == QEvent::Resize) layoutSlots();
    return QWidget::eventFilter(watched, event);
}

void MaterialPage::ShowPage(int n)
{
    const int slots = static_cast<int>(m_slots.size());
    const int items = static_cast<int>(m_items.size());
    const int pages = MaterialLayout::pageCount(items, slots);
    n = qBound(1, n, pages);
    m_btnLastPage->setEnabled(n > 1);
    m_btnNextPage->setEnabled(n < pages);
    for (int k = 0; k < slots; ++k) {
        const int i = k + slots * (n - 1);
        fillSlot(m_slots[k], i < items ? &m_items.at(i) : nullptr);
    }
    m_lblPage->setText(QString::number(n) + u'/' + QString::number(pages));
}

void MaterialPage::fillSlot(Slot &slot, const TDriveTeachInfo *item)
{
    if (slot.caption) {
        // A caption that would need a second line under a grid slot takes a smaller font.
        const QString text = item ? item->TeachCaption : QString();
        QFont font = UiFonts::songti(15);
        if (m_layout.slots > 1 &&
            QFontMetrics(font).horizontalAdvance(text) > slot.caption->width())
            font.setPixelSize(13);
        slot.caption->setFont(font);
        slot.caption->setText(text);
    }
    if (!slot.content) return;
    slot.content->setToolTip(item ? item->TeachDesc : QString());
    const QString path =
        item ? Packs::material(item->DriveTeachFirstName, item->TeachName, item->TeachType)
             : QString();
    switch (slot.kind) {
    case SlotKind::Picture:
        static_cast<ScaledPicture *>(slot.content)->setPixmap(QPixmap(path));
        break;
    case SlotKind::Gif:
    case SlotKind::Swf: {
        auto *player = static_cast<AnimationPlayer *>(slot.content);
        player->setMovie(path);
        player->play();
        break;
    }
    case SlotKind::Text: {
        auto *text = static_cast<QTextBrowser *>(slot.content);
        text->clear();
        if (!item || path.isEmpty()) break;
        if (item->TeachType == u"jpg")
            Media::InsertPicture(text, path);
        else
            text->setPlainText(Media::ReadMaterialText(path)); // texts are plain, never RTF
        text->moveCursor(QTextCursor::Start);
        break;
    }
    case SlotKind::None:
        break;
    }
}

void MaterialPage::btnLastPageClick()
{
    const MaterialLayout::PageNumbers p = MaterialLayout::readPageLabel(m_lblPage->text());
    if (sender() == m_btnLastPage && p.current >= 2)
        ShowPage(p.current - 1);
    else if (sender() == m_btnNextPage && p.current < p.total)
        ShowPage(p.current + 1);
}
