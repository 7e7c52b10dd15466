#include "KeyRowsPanel.h"

#include "ui/UiFonts.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "practice/KeyMap.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

struct Row
{
    const char *list;
    KeyMap::Action action;
    const char16_t *before;
    const char16_t *after;
    bool navigation;
};

// Rows in the order shown: answers, true/false, navigation.
const Row Rows[8] = {
    {"cbKeyA", KeyMap::Action::A, u"答案A：使用 A键 或", u"键（数字小键盘上的按钮）", false},
    {"cbKeyB", KeyMap::Action::B, u"答案B：使用 B键 或", u"键（数字小键盘上的按钮）", false},
    {"cbKeyC", KeyMap::Action::C, u"答案C：使用 C键 或", u"键（数字小键盘上的按钮）", false},
    {"cbKeyD", KeyMap::Action::D, u"答案D：使用 D键 或", u"键（数字小键盘上的按钮）", false},
    {"cbKeyRight", KeyMap::Action::Right, u"答案对：使用 B键 或", u"键（数字小键盘上的按钮）",
     false},
    {"cbKeyWrong", KeyMap::Action::Wrong, u"答案错：使用 C键 或", u"键（数字小键盘上的按钮）",
     false},
    {"cbKeyLast", KeyMap::Action::Last, u"上一题：使用 ← 键 或 ↑ 键 或 - 键 或", u"键", true},
    {"cbKeyNext", KeyMap::Action::Next, u"下一题：使用 → 键 或 ↓ 键 或 + 键 或", u"键", true},
};

QFrame *dashes(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("border-top: 1px dashed #9bb4d3;"));
    return line;
}

} // namespace

KeyRowsPanel::KeyRowsPanel(bool aligned, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlKeyRows"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(aligned ? 10 : 8);
    int gridRow = 0;
    for (int i = 0; i < 8; ++i) {
        if (i == 4 || i == 6) grid->addWidget(dashes(this), gridRow++, 0, 1, 4);
        const Row &row = Rows[i];
        auto *before = new QLabel(QString::fromUtf16(row.before), this);
        before->setObjectName(QStringLiteral("lblKey%1a").arg(i + 1));
        auto *list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(row.list));
        list->setEditable(false);
        list->setMinimumWidth(aligned ? 108 : 96);
        if (row.navigation)
            list->addItems({QStringLiteral("PageUp"), QStringLiteral("PageDown")});
        else
            for (int n = 0; n <= 9; ++n)
                list->addItem(QStringLiteral("Number %1").arg(n));
        list->setMaxVisibleItems(10);
        auto *after = new QLabel(QString::fromUtf16(row.after), this);
        after->setObjectName(QStringLiteral("lblKey%1b").arg(i + 1));
        if (aligned) {
            grid->addWidget(before, gridRow, 0, Qt::AlignRight);
            grid->addWidget(list, gridRow, 1);
            grid->addWidget(after, gridRow, 2);
        } else {
            auto *line = new QHBoxLayout;
            line->setSpacing(4);
            line->addWidget(before);
            line->addWidget(list);
            line->addWidget(after);
            line->addStretch(1);
            grid->addLayout(line, gridRow, 0, 1, 4);
        }
        m_lists[i] = list;
        ++gridRow;
    }
    grid->setColumnStretch(3, 1);
}

void KeyRowsPanel::setKeys(const TKeyboardInfo &keys)
{
    for (int i = 0; i < 8; ++i) {
        const int position = KeyMap::field(keys, Rows[i].action);
        m_lists[i]->setCurrentIndex(position >= 0 && position < m_lists[i]->count() ? position
                                                                                    : -1);
    }
}

TKeyboardInfo KeyRowsPanel::keys() const
{
    TKeyboardInfo keys;
    for (int i = 0; i < 8; ++i)
        KeyMap::setField(keys, Rows[i].action, m_lists[i]->currentIndex());
    return keys;
}

void KeyRowsPanel::recover()
{
    setKeys(KeyMap::defaults());
}

bool KeyRowsPanel::trySave(AppContext &context, TKeyboardInfo &keys)
{
    const TKeyboardInfo chosen = this->keys();
    if (!KeyMap::saveAllowed(chosen)) {
        MessageBox::warning(QStringLiteral("热键不能相同，请重新设置！"), window());
        return false;
    }
    keys = chosen;
    KeyMap::save(context.settings(), chosen);
    return true;
}
