#pragma once

#include "MaterialLayout.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;

// The page "列表": a list of entries built at run time, as rows of text (chapters, rule and
// guide lists) or as a grid of thumbnails (sign lists). A click reports the entry: chapter
// entries to chapter practice, the others to the material browser. A list longer than the
// page scrolls.
class ListPage : public QWidget
{
    Q_OBJECT
public:
    explicit ListPage(QWidget *parent = nullptr);

    // Each replaces the previous list. A list can be rebuilt from a click inside it: the old
    // controls go when control returns to the event loop.
    void BuildTextList(const QList<MaterialLayout::TDirectoryList> &entries);
    void BuildPictureList(const QList<MaterialLayout::TDirectoryList> &entries);
    void DiscardList();

    // The area the list is drawn in ("ListPnl0", "ListImg0", "ListLbl0", ... are inside).
    QWidget *listArea() const { return m_area; }

Q_SIGNALS:
    void chapterClicked(int chapterId, const QString &section);
    void materialClicked(int listId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Kind
    {
        None,
        Text,
        Picture
    };
    struct Slot
    {
        QWidget *panel = nullptr;
        QLabel *image = nullptr;
        QLabel *label = nullptr;
        QPixmap thumb; // a picture list's thumbnail, scaled to the frame at each layout
    };
    void build(Kind kind, const QList<MaterialLayout::TDirectoryList> &entries);
    void layoutSlots();
    void setLook(int slot, const char *look);
    void click(int slot);
    int slotOf(QObject *control) const;

    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_area;
    Kind m_kind = Kind::None;
    QList<MaterialLayout::TDirectoryList> m_entries;
    QList<Slot> m_slots;
};
