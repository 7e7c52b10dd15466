#pragma once

#include <QWidget>

class AppContext;
class KeyRowsPanel;

// The page "键盘设置" of the main window: the eight key lists with save and defaults.
class KeyboardSetPage : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardSetPage(AppContext &context, QWidget *parent = nullptr);

    // Sets the lists to the key map in memory (before the page is shown).
    void loadKeys();
    KeyRowsPanel *rows() const { return m_rows; }

private:
    void btnKeySaveClick();
    void btnKeyRecoverClick();

    AppContext &m_ctx;
    KeyRowsPanel *m_rows;
};
