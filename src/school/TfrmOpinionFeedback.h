#pragma once

#include <QDialog>

class AppContext;
class QLineEdit;
class QPlainTextEdit;

// The feedback window: a title and a text sent to the server under the learner's name. It
// stays open after sending, so a failed send loses nothing.
class TfrmOpinionFeedback : public QDialog
{
    Q_OBJECT
public:
    TfrmOpinionFeedback(AppContext &context, QWidget *owner);

    QLineEdit *edtTitle() const { return m_edtTitle; }
    QPlainTextEdit *memContent() const { return m_memContent; }

public Q_SLOTS:
    void btnSaveClick();

private:
    AppContext &m_ctx;
    QLineEdit *m_edtTitle;
    QPlainTextEdit *m_memContent;
};
