#pragma once

#include <QDialog>

class AppContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RemoteClient;

// The feedback window: a title and a text sent to the server under the learner's name. It
// stays open after sending, so a failed send loses nothing. The call runs through the window's
// RemoteClient; "好了，提交" waits (BusyControl) until its answer is shown.
class TfrmOpinionFeedback : public QDialog
{
    Q_OBJECT
public:
    // The longest text the editor takes, well inside what the server accepts in one request
    // (a Chinese character is three bytes on the wire). The count beside it shows how much
    // is used.
    static constexpr int ContentLimit = 10000;

    TfrmOpinionFeedback(AppContext &context, RemoteClient &remote, QWidget *owner);

    QLineEdit *edtTitle() const { return m_edtTitle; }
    QPlainTextEdit *memContent() const { return m_memContent; }

public Q_SLOTS:
    void btnSaveClick();

private:
    // Cuts what goes past ContentLimit and shows the count.
    void contentChanged();

    AppContext &m_ctx;
    RemoteClient &m_remote;
    QPushButton *m_btnSave;
    QLabel *m_lblCount;
    QLineEdit *m_edtTitle;
    QPlainTextEdit *m_memContent;
};
