#pragma once

#include "GradeUpload.h"

#include <QDialog>

class AppContext;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The upload window: sends the learner's grades of 90 or more in Subject, with a progress
// bar, and closes itself when done. The calls run on a worker; while they run the window
// cannot be closed and the program does not quit, but "取消" stops the upload between calls.
class TfrmReferMarkStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReferMarkStatus(AppContext &context, QWidget *parent = nullptr);
    ~TfrmReferMarkStatus() override;

    QString Subject; // "科目一" or "科目四", set before showing
    // How the upload ended (LocalFailure until it has).
    GradeUpload::Outcome outcome() const { return m_outcome; }
    bool uploading() const { return m_upload && m_upload->isRunning(); }
    // After the upload: how many grades it read, how many the server refused and whether
    // because it does not know the learner's school.
    int gradeCount() const { return m_upload ? m_upload->count() : 0; }
    int refusedCount() const { return m_upload ? m_upload->refusedCount() : 0; }
    bool schoolUnknown() const { return m_upload && m_upload->schoolUnknown(); }

public Q_SLOTS:
    // The start timer's tick: reads the grades and starts sending.
    void tmrReferTimer();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void finish(GradeUpload::Outcome outcome);

    AppContext &m_ctx;
    QLabel *m_lblMsg;
    QProgressBar *m_pbStatus;
    QPushButton *m_btnCancel;
    QTimer *m_tmrRefer;
    GradeUpload *m_upload = nullptr;
    GradeUpload::Outcome m_outcome = GradeUpload::Outcome::LocalFailure;
    bool m_busy = false;
};
