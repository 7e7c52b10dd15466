#include "TfrmOpinionFeedback.h"

#include "wire/CommandText.h"
#include "Remote.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "ui/UiFonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmOpinionFeedback::TfrmOpinionFeedback(AppContext &context, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_ctx(context), m_edtTitle(new QLineEdit(this)), m_memContent(new QPlainTextEdit(this))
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

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setVerticalSpacing(10);
    grid->addWidget(lblTitle, 0, 0);
    grid->addWidget(m_edtTitle, 0, 1);
    grid->addWidget(lblContent, 1, 0, Qt::AlignTop);
    grid->addWidget(m_memContent, 1, 1);
    grid->addWidget(btnSave, 2, 1, Qt::AlignRight);
    grid->setRowStretch(1, 1);
}

void TfrmOpinionFeedback::btnSaveClick()
{
    const QString title = m_edtTitle->text();
    const QString content = m_memContent->toPlainText();
    if (title.trimmed().isEmpty() || content.trimmed().isEmpty()) {
        MessageBox::warning(QStringLiteral("标题和内容不能为空，请重新输入！"), this);
        return;
    }
    TClientDataSet cds;
    const QString command = CommandText::build(QStringLiteral("proc_Insert_Feedback"),
                                               {QString(), m_ctx.DriverInfo.Name, title, content});
    if (ExecRemote(cds, command, QStringLiteral("Execute"), true))
        MessageBox::information(QStringLiteral("提交成功！"), this);
}
