#pragma once

#include <QDialog>

class AppContext;
class KeyRowsPanel;
struct TKeyboardInfo;

// The stand-alone key settings dialog (opened from the tray): the same eight rows; saving
// closes it. Made with new and shown modally, it frees itself when it closes.
class TfrmKeyboardSet : public QDialog
{
    Q_OBJECT
public:
    TfrmKeyboardSet(AppContext &context, TKeyboardInfo &keys, QWidget *owner);

    KeyRowsPanel *rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnSaveClick();
    void btnRecoverClick();

    AppContext &m_ctx;
    TKeyboardInfo &m_keys;
    KeyRowsPanel *m_rows;
};
