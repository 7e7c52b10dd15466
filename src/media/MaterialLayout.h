#pragma once

#include <QRect>
#include <QString>

// The arithmetic of the list page and the material page, and which control a material item
// needs: shared by the pages that draw them and by the bank compiler that checks the
// catalogue against them.
namespace MaterialLayout {

// The section of a chapter entry of the list page.
inline const QString ChapterSection = QStringLiteral("章节练习：");

// An entry of the list page.
struct TDirectoryList
{
    QString Caption;
    QString Section; // "章节练习：" + caption for a chapter, else the material section
    qint32 ID = 0;   // ChapterID or DriveTeachID
};

// ---- The list page.
// Rows of the text list: 45 pixels high, 40 from 14 entries on.
int textRowHeight(int entries);
QRect textRow(int index, int entries, int pageWidth);
// The thumbnail grid: four to a row, centred; frames of 150 x 115, labels under them.
QRect pictureFrame(int index, int entries, int pageWidth);
QRect pictureLabel(int index, int entries, int pageWidth);

// ---- The material page.
enum class SlotKind
{
    None,
    Picture, // "ImageImg"
    Gif,     // "GifImg"
    Swf,     // "SwfImg"
    Text     // "TxtImg", read-only rich text
};

// The control a slot of list listId needs for an item of that type (lower case).
SlotKind slotKind(int listId, const QString &type);
// The list shows everything in one rich text slot (the instrument diagram).
bool richTextList(int listId);
// Lists 32 to 41 are paged through as one sequence.
bool combinedList(int listId);
constexpr int CombinedFirst = 32;
constexpr int CombinedLast = 41;

struct Layout
{
    int slots = 1;
    int width = 780; // slot size; the whole page when wholePage
    int height = 440;
    int captionHeight = 30;
    bool paging = true;
    bool wholePage = false;
};
Layout layoutFor(int listId);

// Slot k's frame and its caption on a page of that size.
QRect slotRect(const Layout &layout, int slot, int slotCount, QSize page);
QRect captionRect(const Layout &layout, int slot, int slotCount, QSize page);

// Pages for that many items; at least 1.
int pageCount(int items, int slotsPerPage);
// "3/7" read back; {0, 0} when the text is not of that form.
struct PageNumbers
{
    int current = 0;
    int total = 0;
};
PageNumbers readPageLabel(const QString &text);

} // namespace MaterialLayout
