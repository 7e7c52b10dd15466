#include "FilterPage.h"

#include "ui/UiFonts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ChapterPractice;

FilterPage::FilterPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsFilterTest"));
    setWindowTitle(QStringLiteral("专项练习"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_choice = new QButtonGroup(this);
    m_choice->setExclusive(true);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(14);
    const char *const names[] = {"rgSubFormat", "rgSubHardEasy", "rgSubType", "rgSubResult"};
    const char16_t *const captions[] = {u"按题目形式", u"按题目难易程度", u"按题目类型",
                                        u"按题目答案类型"};
    for (int g = 0; g < FilterGroupCount; ++g) {
        m_groups[g] = new QGroupBox(QString::fromUtf16(captions[g]), this);
        m_groups[g]->setObjectName(QString::fromLatin1(names[g]));
        m_groups[g]->setFont(UiFonts::songti(15, true));
        auto *grid = new QGridLayout(m_groups[g]);
        grid->setContentsMargins(16, 10, 16, 8);
        // Four columns as wide as their items; the room left goes to the right.
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(0);
        grid->setColumnStretch(4, 1);
        v->addWidget(m_groups[g]);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnFilterOrderTest = new QPushButton(QStringLiteral("顺序练习"), this);
    m_btnFilterOrderTest->setObjectName(QStringLiteral("btnFilterOrderTest"));
    m_btnFilterRandTest = new QPushButton(QStringLiteral("随机练习"), this);
    m_btnFilterRandTest->setObjectName(QStringLiteral("btnFilterRandTest"));
    for (QPushButton *b : {m_btnFilterOrderTest, m_btnFilterRandTest}) {
        b->setMinimumSize(110, 34);
        connect(b, &QPushButton::clicked, this, [this, b] { btnFilterOrderTestClick(b); });
        buttons->addWidget(b);
        buttons->addSpacing(20);
    }
    buttons->addStretch();
    v->addLayout(buttons);
    v->addStretch();
}

void FilterPage::BuildFilterGroups(const FilterGroups &groups)
{
    const QFont itemFont = UiFonts::songti(14);
    for (int g = 0; g < FilterGroupCount; ++g) {
        if (!groups.groups[g]) continue;
        auto *grid = static_cast<QGridLayout *>(m_groups[g]->layout());
        for (QAbstractButton *b : m_groups[g]->findChildren<QRadioButton *>()) {
            m_choice->removeButton(b);
            b->hide();
            b->deleteLater();
        }
        m_items[g] = *groups.groups[g];
        for (int i = 0; i < m_items[g].size(); ++i) {
            auto *b = new QRadioButton(m_items[g].at(i).caption, m_groups[g]);
            b->setObjectName(QStringLiteral("%1_%2").arg(m_groups[g]->objectName()).arg(i));
            b->setFont(itemFont);
            b->setFixedHeight(25);
            b->setMinimumWidth(b->sizeHint().width()); // a caption is never cut
            m_choice->addButton(b, g * 1000 + i);
            grid->addWidget(b, i / 4, i % 4);
        }
    }
}

const FilterItem *FilterPage::chosen() const
{
    const int id = m_choice->checkedId();
    if (id < 0) return nullptr;
    const int g = id / 1000, i = id % 1000;
    return g < FilterGroupCount && i < m_items[g].size() ? &m_items[g].at(i) : nullptr;
}

void FilterPage::btnFilterOrderTestClick(QPushButton *button)
{
    const FilterItem *item = chosen();
    if (!item) return;
    Q_EMIT startWanted(*item, button == m_btnFilterOrderTest ? 1 : 0);
}
