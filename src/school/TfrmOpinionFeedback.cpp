#include "TfrmOpinionFeedback.h"

#include "wire/CommandText.h"
#include "Remote.h"
#include "RemoteClient.h"
#include "ui/BusyControl.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "ui/UiFonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>

TfrmOpinionFeedback::TfrmOpinionFeedback(AppContext &context, RemoteClient &remote,
                                         QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_ctx(context), m_remote(remote), m_edtTitle(new QLineEdit(this)), m_memContent(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmOpinionFeedback"));
    setWindowTitle(QStringLiteral("意见反馈"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(UiFonts::songti(14));
    setFixedSize(420, 320);
    setStyleSheet(QStringLiteral(
        "TfrmOpinionFeedback { background: #f3f8fe; }"
        "QLineEdit, QPlainTextEdit { background: #ffffff; border: 1px solid #9bb4d3; }"
        "QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 5px 18px; "
        "color: #0c3566; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
        "stop:1 #d5e5f8); }"
        "QPushButton:hover { border-color: #2f78c8; }"));

    auto *lblTitle = new QLabel(QStringLiteral("标题"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    auto *lblContent = new QLabel(QStringLiteral("内容"), this);
    lblContent->setObjectName(QStringLiteral("lblContent"));
    m_edtTitle->setObjectName(QStringLiteral("edtTitle"));
    m_edtTitle->setMaxLength(100);
    m_memContent->setObjectName(QStringLiteral("memContent"));
    m_memContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *btnSave = new QPushButton(QStringLiteral("好了，提交"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TfrmOpinionFeedback::btnSaveClick);
    m_btnSave = btnSave;

    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_lblCount->setStyleSheet(QStringLiteral("color: #5a6b80;"));
    connect(m_memContent, &QPlainTextEdit::textChanged, this, &TfrmOpinionFeedback::contentChanged);
    contentChanged();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setVerticalSpacing(10);
    grid->addWidget(lblTitle, 0, 0);
    grid->addWidget(m_edtTitle, 0, 1);
    grid->addWidget(lblContent, 1, 0, Qt::AlignTop);
    grid->addWidget(m_memContent, 1, 1);
    grid->addWidget(m_lblCount, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(btnSave, 2, 1, Qt::AlignRight);
    grid->setRowStretch(1, 1);
}

void TfrmOpinionFeedback::contentChanged()
{
    QString text = m_memContent->toPlainText();
    if (text.size() > ContentLimit) {
        // What was typed or pasted past the limit is dropped; the cursor stays at the end.
        text.truncate(ContentLimit);
        if (text.back().isHighSurrogate()) text.chop(1);
        const QSignalBlocker quiet(m_memContent);
        m_memContent->setPlainText(text);
        m_memContent->moveCursor(QTextCursor::End);
    }
    m_lblCount->setText(QStringLiteral("%1/%2字").arg(text.size()).arg(ContentLimit));
}

void TfrmOpinionFeedback::btnSaveClick()
{
    const QString title = m_edtTitle->text();
    const QString content = m_memContent->toPlainText();
    if (title.trimmed().isEmpty() || content.trimmed().isEmpty()) {
        MessageBox::warning(QStringLiteral("标题和内容不能为空，请重新输入！"), this);
        return;
    }
    if (BusyControl::isBusy(m_btnSave)) return;
    const QString command = CommandText::build(QStringLiteral("proc_Insert_Feedback"),
                                               {QString(), m_ctx.DriverInfo.Name, title, content});
    BusyControl::set(m_btnSave, true);
    m_remote.call(this, command, QStringLiteral("Execute"), [this](const RemoteReply &reply) {
        BusyControl::set(m_btnSave, false);
        if (reply.ok)
            MessageBox::information(QStringLiteral("提交成功！"), this);
        else
            MessageBox::error(RemoteClient::failureText(reply));
    });
}
