#include "KeyboardSetPage.h"

#include "KeyRowsPanel.h"
#include "ui/UiFonts.h"
#include "core/AppContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char *const PageStyle = R"(
#tsKeyboardSet { background: #ffffff; }
#pnlKeyHead { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f9ff, stop:1 #dbe9f9);
              border: 1px solid #b7cde8; border-radius: 4px; }
#pnlKeyBody { border: 1px solid #d3e1f2; border-radius: 4px; background: #fbfdff; }
QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 6px 22px; color: #0c3566;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5e5f8); }
QPushButton:hover { border-color: #2f78c8; }
)";
} // namespace

KeyboardSetPage::KeyboardSetPage(AppContext &context, TKeyboardInfo &keys, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_keys(keys)
{
    setObjectName(QStringLiteral("tsKeyboardSet"));
    setWindowTitle(QStringLiteral("键盘设置"));
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, PageStyle);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 14);
    v->setSpacing(12);

    auto *head = new QWidget(this);
    head->setObjectName(QStringLiteral("pnlKeyHead"));
    head->setAttribute(Qt::WA_StyledBackground);
    auto *h = new QHBoxLayout(head);
    h->setContentsMargins(12, 8, 12, 8);
    auto *title = new QLabel(QStringLiteral("键盘设置："), head);
    title->setObjectName(QStringLiteral("lblKeyTitle"));
    title->setFont(UiFonts::songti(16, true));
    title->setStyleSheet(QStringLiteral("color: #1f5fae;"));
    h->addWidget(title);
    h->addStretch(1);
    v->addWidget(head);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("pnlKeyBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(24, 18, 24, 18);
    m_rows = new KeyRowsPanel(true, body);
    m_rows->setFont(UiFonts::songti(15));
    b->addWidget(m_rows);
    v->addWidget(body);

    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("保存设置"), this);
    save->setObjectName(QStringLiteral("btnKeySave"));
    auto *recover = new QPushButton(QStringLiteral("恢复默认"), this);
    recover->setObjectName(QStringLiteral("btnKeyRecover"));
    connect(save, &QPushButton::clicked, this, &KeyboardSetPage::btnKeySaveClick);
    connect(recover, &QPushButton::clicked, this, &KeyboardSetPage::btnKeyRecoverClick);
    buttons->addSpacing(24);
    buttons->addWidget(save);
    buttons->addSpacing(12);
    buttons->addWidget(recover);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addStretch(1);
}

void KeyboardSetPage::loadKeys()
{
    m_rows->setKeys(m_keys);
}

void KeyboardSetPage::btnKeySaveClick()
{
    m_rows->trySave(m_ctx, m_keys);
}

void KeyboardSetPage::btnKeyRecoverClick()
{
    m_rows->recover();
}
