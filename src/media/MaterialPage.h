#pragma once

#include "MaterialIndex.h"
#include "MaterialLayout.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

// The page "显示图像": the items of one material list, a page at a time, in slots whose
// control (picture, GIF, animation or text) the list's first page decides. Filling a page
// never processes events, so a paging click cannot arrive in the middle of a fill.
class MaterialPage : public QWidget
{
    Q_OBJECT
public:
    explicit MaterialPage(QWidget *parent = nullptr);

    // Makes the slots for list listId and shows its first page (for the combined lists, the
    // page of listId). An empty list changes nothing and returns false.
    bool OpenMaterialList(int listId, const QList<MaterialIndex::TDriveTeachInfo> &items);
    void ShowPage(int n);
    // Removes the slots (the page-switch clean-up); the list itself stays.
    void DiscardSlots();

public Q_SLOTS:
    // "上一页" and "下一页".
    void btnLastPageClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot
    {
        QWidget *frame = nullptr;
        QLabel *caption = nullptr;
        QWidget *content = nullptr;
        MaterialLayout::SlotKind kind = MaterialLayout::SlotKind::None;
    };
    void layoutSlots();
    void fillSlot(Slot &slot, const MaterialIndex::TDriveTeachInfo *item);

    QWidget *m_area = nullptr;
    QWidget *m_bar = nullptr;
    QLabel *m_lblPage = nullptr;
    QPushButton *m_btnLastPage = nullptr;
    QPushButton *m_btnNextPage = nullptr;
    MaterialLayout::Layout m_layout;
    QList<MaterialIndex::TDriveTeachInfo> m_items;
    QList<Slot> m_slots;
};
