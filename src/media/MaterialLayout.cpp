#include "MaterialLayout.h"

namespace MaterialLayout {

int textRowHeight(int entries)
{
    return entries >= 14 ? 40 : 45;
}

QRect textRow(int index, int entries, int pageWidth)
{
    const int h = textRowHeight(entries);
    return {0, 10 + index * h, pageWidth, h};
}

namespace {
int pictureGap(int pageWidth)
{
    return (pageWidth - 600) * 30 / 238;
}
int pictureLeft(int index, int entries, int pageWidth)
{
    const int d = pictureGap(pageWidth);
    const int c = index % 4;
    if (entries >= 4) return (pageWidth - 600 - 3 * d) / 2 + (150 + d) * c;
    return (pageWidth + d - entries * (150 + d)) / 2 + (150 + d) * c;
}
} // namespace

QRect pictureFrame(int index, int entries, int pageWidth)
{
    return {pictureLeft(index, entries, pageWidth), 30 + 170 * (index / 4), 150, 115};
}

QRect pictureLabel(int index, int entries, int pageWidth)
{
    return {pictureLeft(index, entries, pageWidth), 155 + 170 * (index / 4), 150, 35};
}

bool richTextList(int listId)
{
    return listId == 15 || listId == 42;
}

bool combinedList(int listId)
{
    return listId >= CombinedFirst && listId <= CombinedLast;
}

SlotKind slotKind(int listId, const QString &type)
{
    if (richTextList(listId)) return SlotKind::Text;
    if (type == u"jpg" || type == u"bmp" || type == u"png") return SlotKind::Picture;
    if (type == u"gif") return SlotKind::Gif;
    if (type == u"swf") return SlotKind::Swf;
    if (type == u"txt" || type == u"rtf") return SlotKind::Text;
    return SlotKind::None;
}

Layout layoutFor(int listId)
{
    Layout l;
    if (listId >= 1 && listId <= 7) {
        l.slots = 12;
        l.width = 175;
        l.height = 120;
        l.captionHeight = 15;
    } else if (listId == 15 || (listId >= 17 && listId <= 30) || (listId >= 42 && listId <= 45)) {
        l.wholePage = true;
        l.paging = false;
        l.captionHeight = 0;
    } else if (combinedList(listId)) {
        l.height = 480;
    }
    return l;
}

QRect slotRect(const Layout &layout, int slot, int slotCount, QSize page)
{
    if (layout.wholePage) return {0, 0, page.width(), page.height()};
    const int w = layout.width, h = layout.height, W = page.width();
    // Integer division truncating toward zero, as the gap is defined.
    const int g = (W - 4 * w) * 25 / (834 - 4 * w);
    const int a = w + g;
    const int s = slotCount < 4 ? slotCount : 4;
    const int c = slot % 4, r = slot / 4;
    return {(W + g - s * a) / 2 + a * c, 25 + r * (h + 40), w, h};
}

QRect captionRect(const Layout &layout, int slot, int slotCount, QSize page)
{
    const QRect frame = slotRect(layout, slot, slotCount, page);
    return {frame.left(), frame.bottom() + 1 + 10, frame.width(), layout.captionHeight};
}

int pageCount(int items, int slotsPerPage)
{
    if (slotsPerPage <= 0) return 1;
    const int pages = items / slotsPerPage + (items % slotsPerPage ? 1 : 0);
    return pages > 0 ? pages : 1;
}

PageNumbers readPageLabel(const QString &text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0) return {};
    bool ok1 = false, ok2 = false;
    const int a = text.left(slash).trimmed().toInt(&ok1);
    const int b = text.mid(slash + 1).trimmed().toInt(&ok2);
    if (!ok1 || !ok2) return {};
    return {a, b};
}

} // namespace MaterialLayout
