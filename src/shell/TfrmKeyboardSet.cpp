#include "TfrmKeyboardSet.h"

#include "KeyRowsPanel.h"
#include "ui/UiFonts.h"
#include "core/AppContext.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmKeyboardSet::TfrmKeyboardSet(AppContext &context, TKeyboardInfo &keys, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_ctx(context), m_keys(keys)
{
    setObjectName(QStringLiteral("frmKeyboardSet"));
    setWindowTitle(QStringLiteral("键盘设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(UiFonts::songti(13));
    setFixedSize(455, 440);
    setStyleSheet(QStringLiteral(
        "#pnlKeyFrame { background: #ffffff; border: 1px solid #9bb4d3; }"
        "QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 5px 18px; color: "
        "#0c3566;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5e5f8); }"
        "QPushButton:hover { border-color: #2f78c8; }"));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    auto *frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("pnlKeyFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    auto *f = new QVBoxLayout(frame);
    f->setContentsMargins(8, 12, 8, 12);
    m_rows = new KeyRowsPanel(false, frame);
    f->addWidget(m_rows);
    f->addStretch(1);
    v->addWidget(frame, 1);

    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存设置"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto *recover = new QPushButton(QStringLiteral("恢复默认"), this);
    recover->setObjectName(QStringLiteral("btnRecover"));
    save->setAutoDefault(false);
    recover->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &TfrmKeyboardSet::btnSaveClick);
    connect(recover, &QPushButton::clicked, this, &TfrmKeyboardSet::btnRecoverClick);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addSpacing(16);
    buttons->addWidget(recover);
    buttons->addStretch(1);
    v->addLayout(buttons);
}

void TfrmKeyboardSet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) m_rows->setKeys(m_keys);
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
}

void TfrmKeyboardSet::btnSaveClick()
{
    if (m_rows->trySave(m_ctx, m_keys)) close();
}

void TfrmKeyboardSet::btnRecoverClick()
{
    m_rows->recover();
}
