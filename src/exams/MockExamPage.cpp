#include "MockExamPage.h"

#include "ExamRules.h"
#include "core/AppContext.h"
#include "ui/SkinPicture.h"
#include "ui/UiFonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const PageStyle = R"(
#tsMockExam { background: #ffffff; }
#pnlExplain, #pnlKeyboard { background: #f4f8fd; border: 1px solid #b7cde8; border-radius: 6px; }
#lblExplainHead, #lblKeyboardHead { color: #0c3566; }
#lblKeyboardNote { color: #5b6f88; }
QLabel[role="key"] { color: #33475c; }
QLabel[role="value"] { color: #c00000; }
#btnStartMockExam { border: 1px solid #1c62aa; border-radius: 6px; color: white; padding: 6px 28px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a8be0, stop:1 #1c62aa); }
#btnStartMockExam:hover { background: #2f7fd0; }
#btnStartMockExam:pressed { background: #17528f; }
)";

QLabel *named(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

MockExamPage::MockExamPage(AppContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("tsMockExam"));
    setWindowTitle(QStringLiteral("模拟考试"));
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, PageStyle);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(24);

    // What the exam is.
    auto *explain = new QWidget(this);
    explain->setObjectName(QStringLiteral("pnlExplain"));
    explain->setAttribute(Qt::WA_StyledBackground);
    auto *e = new QVBoxLayout(explain);
    e->setContentsMargins(20, 16, 20, 16);
    e->setSpacing(10);
    QLabel *head = named(QStringLiteral("lblExplainHead"), QStringLiteral("考试说明："), explain);
    head->setFont(UiFonts::songti(20, true));
    e->addWidget(head);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    int row = 0;
    auto pair = [&](const QString &key, QWidget *value) {
        QLabel *k = named(QString(), key, explain);
        k->setProperty("role", QStringLiteral("key"));
        k->setFont(UiFonts::songti(16, true));
        grid->addWidget(k, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
        ++row;
    };
    auto value = [&](const QString &name, const QString &text = {}) {
        QLabel *v = named(name, text, explain);
        v->setProperty("role", QStringLiteral("value"));
        v->setFont(UiFonts::songti(16));
        v->setWordWrap(true);
        return v;
    };
    m_lblTime = value(QStringLiteral("lblMockExamTime1"));
    pair(QStringLiteral("考生时间："), m_lblTime);
    auto *carBox = new QWidget(explain);
    auto *car = new QVBoxLayout(carBox);
    car->setContentsMargins(0, 0, 0, 0);
    m_lblMockExamCarType1 = value(QStringLiteral("lblMockExamCarType1"));
    m_imgMockExam1 = named(QStringLiteral("imgMockExam1"), QString(), carBox);
    m_imgMockExam1->setFixedSize(240, 160);
    m_imgMockExam1->setScaledContents(true);
    car->addWidget(m_lblMockExamCarType1);
    car->addWidget(m_imgMockExam1);
    pair(QStringLiteral("考试车型："), carBox);
    m_lblMockExamCount1 = value(QStringLiteral("lblMockExamCount1"));
    pair(QStringLiteral("考题数量："), m_lblMockExamCount1);
    pair(QStringLiteral("合格标准："),
         value(QString(), QStringLiteral("满分为100分，达到90分即为合格")));
    pair(QStringLiteral("界面说明："),
         value(QString(), QStringLiteral("考试界面为公安部规定标准考试界面")));
    grid->setColumnStretch(1, 1);
    e->addLayout(grid);
    e->addStretch(1);
    auto *btnStart = new QPushButton(QStringLiteral("开始答题"), explain);
    btnStart->setObjectName(QStringLiteral("btnStartMockExam"));
    btnStart->setFont(UiFonts::songti(18, true));
    btnStart->setCursor(Qt::PointingHandCursor);
    btnStart->setFocusPolicy(Qt::NoFocus);
    connect(btnStart, &QPushButton::clicked, this, &MockExamPage::startClicked);
    e->addWidget(btnStart, 0, Qt::AlignHCenter);
    outer->addWidget(explain, 1);

    // The keyboard of the exam terminal.
    auto *keyboard = new QWidget(this);
    keyboard->setObjectName(QStringLiteral("pnlKeyboard"));
    keyboard->setAttribute(Qt::WA_StyledBackground);
    auto *k = new QVBoxLayout(keyboard);
    k->setContentsMargins(20, 16, 20, 16);
    k->setSpacing(10);
    QLabel *keyHead =
        named(QStringLiteral("lblKeyboardHead"), QStringLiteral("键盘设置："), keyboard);
    keyHead->setFont(UiFonts::songti(20, true));
    k->addWidget(keyHead);
    m_imgMockExam2 = named(QStringLiteral("imgMockExam2"), QString(), keyboard);
    m_imgMockExam2->setFixedSize(420, 240);
    m_imgMockExam2->setScaledContents(true);
    k->addWidget(m_imgMockExam2, 0, Qt::AlignHCenter);
    QLabel *note = named(QStringLiteral("lblKeyboardNote"),
                         QStringLiteral("真实考试用机答题键盘示意图"), keyboard);
    note->setFont(UiFonts::songti(15));
    k->addWidget(note, 0, Qt::AlignHCenter);
    k->addStretch(1);
    outer->addWidget(keyboard, 0);
}

void MockExamPage::fill()
{
    const TDriverInfo &d = m_ctx.DriverInfo;
    const ExamRules &rules = examRules(d.SubSubID);
    m_lblTime->setText(rules.timeText());
    const char16_t *classes = d.SubCarTypeID == 1   ? u"(C1/C2/C3/C4/C5)"
                              : d.SubCarTypeID == 2 ? u"(B2/A2)"
                                                    : u"(A1/A3/B1)";
    m_lblMockExamCarType1->setText(d.SubCarTypeName + QString::fromUtf16(classes));
    Media::LoadSkinPicture(m_imgMockExam1, d.SubCarTypeID == 1   ? QStringLiteral("SelCar")
                                           : d.SubCarTypeID == 2 ? QStringLiteral("SelTruck")
                                                                 : QStringLiteral("SelBus"));
    m_lblMockExamCount1->setText(
        QStringLiteral("%1题（按公安部规定比例随机抽取）").arg(rules.questions));
    Media::LoadSkinPicture(m_imgMockExam2, QStringLiteral("SetKeyBoard"));
}

void MockExamPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fill();
}
