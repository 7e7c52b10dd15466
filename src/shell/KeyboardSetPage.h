#pragma once

#include <QWidget>

class AppContext;
class KeyRowsPanel;
struct TKeyboardInfo;

// The page "键盘设置" of the main window: the eight key lists with save and defaults.
class KeyboardSetPage : public QWidget
{
    Q_OBJECT
public:
    KeyboardSetPage(AppContext &context, TKeyboardInfo &keys, QWidget *parent = nullptr);

    // Sets the lists to the key map in memory (before the page is shown).
    void loadKeys();
    KeyRowsPanel *rows() const { return m_rows; }

private:
    void btnKeySaveClick();
    void btnKeyRecoverClick();

    AppContext &m_ctx;
    TKeyboardInfo &m_keys;
    KeyRowsPanel *m_rows;
};
