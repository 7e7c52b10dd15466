#include "TfrmReferMarkStatus.h"

#include "core/AppContext.h"
#include "ui/UiFonts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmReferMarkStatus::TfrmReferMarkStatus(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ctx(context)
{
    setObjectName(QStringLiteral("frmReferMarkStatus"));
    setWindowTitle(QStringLiteral("正在上传成绩..."));
    setFixedSize(500, 150);
    setFont(UiFonts::songti(14));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(25, 18, 25, 14);
    m_lblMsg = new QLabel(QStringLiteral("正在提交成绩，请稍候..."), this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setStyleSheet(QStringLiteral("color: #0000ff;"));
    v->addWidget(m_lblMsg);
    m_pbStatus = new QProgressBar(this);
    m_pbStatus->setObjectName(QStringLiteral("pbStatus"));
    m_pbStatus->setFixedWidth(450);
    m_pbStatus->setAlignment(Qt::AlignCenter); // the percentage inside the bar, not on its edge
    m_pbStatus->setRange(0, 1);
    m_pbStatus->setValue(0);
    v->addWidget(m_pbStatus);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    h->addWidget(m_btnCancel);
    v->addLayout(h);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmReferMarkStatus::btnCancelClick);

    m_tmrRefer = new QTimer(this);
    m_tmrRefer->setObjectName(QStringLiteral("tmrRefer"));
    m_tmrRefer->setInterval(10);
    connect(m_tmrRefer, &QTimer::timeout, this, &TfrmReferMarkStatus::tmrReferTimer);
}

TfrmReferMarkStatus::~TfrmReferMarkStatus()
{
    if (m_busy) m_ctx.endBusy();
}

void TfrmReferMarkStatus::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_upload) return;
    // The upload has begun for the learner from the moment its window is up: a quit asked
    // for from here on waits for it.
    if (!m_busy) {
        m_busy = true;
        m_ctx.beginBusy();
    }
    m_tmrRefer->start();
}

void TfrmReferMarkStatus::tmrReferTimer()
{
    m_tmrRefer->stop();
    if (m_upload) return;
    m_upload = new GradeUpload(m_ctx.dmMain, m_ctx.DriverInfo, Subject, this);
    if (!m_upload->prepare()) {
        finish(GradeUpload::Outcome::LocalFailure);
        return;
    }
    m_pbStatus->setRange(0, m_upload->count() + 1);
    m_pbStatus->setValue(0);
    connect(m_upload, &GradeUpload::progressed, m_pbStatus, &QProgressBar::setValue);
    connect(m_upload, &GradeUpload::finished, this, &TfrmReferMarkStatus::finish);
    m_upload->start();
}

void TfrmReferMarkStatus::btnCancelClick()
{
    if (!uploading()) return;
    m_upload->cancel();
    m_btnCancel->setEnabled(false);
    m_lblMsg->setText(QStringLiteral("正在取消，请稍候..."));
}

void TfrmReferMarkStatus::finish(GradeUpload::Outcome outcome)
{
    m_outcome = outcome;
    if (m_busy) {
        m_busy = false;
        m_ctx.endBusy();
    }
    done(outcome == GradeUpload::Outcome::Accepted ? Accepted : Rejected);
}

void TfrmReferMarkStatus::closeEvent(QCloseEvent *event)
{
    if (uploading()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmReferMarkStatus::reject()
{
    if (!uploading()) QDialog::reject();
}
