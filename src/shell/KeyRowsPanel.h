#pragma once

#include "practice/TKeyboardInfo.h"

#include <QWidget>

class AppContext;
class QComboBox;

// The eight key rows shared by the settings page and the settings dialog: a label with a
// selection-only list for each configurable key. The lists are a working copy; only
// trySave() changes the key map.
class KeyRowsPanel : public QWidget
{
    Q_OBJECT
public:
    // Lines of dashes separate the answer, true/false and navigation rows. aligned: the
    // lists stand in one column; otherwise each list follows its own label (narrow windows).
    explicit KeyRowsPanel(bool aligned, QWidget *parent = nullptr);

    // -1 selects nothing.
    void setKeys(const TKeyboardInfo &keys);
    TKeyboardInfo keys() const;
    // "恢复默认": the default positions, nothing stored.
    void recover();
    // The save check, then the key map in memory and in the settings file. On refusal the
    // warning is shown and nothing changes.
    bool trySave(AppContext &context, TKeyboardInfo &keys);

    QComboBox *list(int row) const { return m_lists[row]; }

private:
    QComboBox *m_lists[8] = {};
};
