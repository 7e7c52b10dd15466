#include "BankSelectPage.h"

#include "BankSelection.h"
#include "core/AppContext.h"
#include "ui/SkinPicture.h"
#include "ui/UiFonts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QColor Chosen(0, 128, 255);
const QColor Unchosen(Qt::gray);

void setColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

void setBold(QWidget *w, bool bold)
{
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

const char *const PageStyle = R"(
#tsSelectCarType { background: #ffffff; }
QGroupBox { border: 1px solid #b7cde8; border-radius: 5px; margin-top: 14px; padding: 14px 12px 8px 12px;
            background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #f1f6fd); }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; color: #1f5fae; font-weight: bold; }
#imgSelCar { border: 1px solid #d3e1f2; background: #ffffff; }
)";

} // namespace

BankSelectPage::BankSelectPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("tsSelectCarType"));
    setWindowTitle(QStringLiteral("题库选择"));
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, PageStyle);
    const QFont big = UiFonts::songti(16);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 14);
    v->setSpacing(8);

    auto *notice = new QHBoxLayout;
    auto *noticeTitle = new QLabel(QStringLiteral("题库说明："), this);
    noticeTitle->setObjectName(QStringLiteral("lblNoticeTitle"));
    noticeTitle->setFont(UiFonts::songti(15, true));
    noticeTitle->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *noticeText = new QLabel(
        QStringLiteral("公安部第123号令自2013年1月1日起实施，新增科目四安全文明驾驶理论考试，"
                       "请根据您的考试项目选择正确的科目。"),
        this);
    noticeText->setObjectName(QStringLiteral("lblNotice"));
    noticeText->setWordWrap(true);
    noticeText->setFont(UiFonts::songti(15));
    notice->addWidget(noticeTitle, 0, Qt::AlignTop);
    notice->addWidget(noticeText, 1);
    v->addLayout(notice);

    // Vehicle class.
    auto *gbSelCarType = new QGroupBox(QStringLiteral("车型选择"), this);
    gbSelCarType->setObjectName(QStringLiteral("gbSelCarType"));
    auto *carRow = new QHBoxLayout(gbSelCarType);
    carRow->setSpacing(24);
    m_imgSelCar = new QLabel(gbSelCarType);
    m_imgSelCar->setObjectName(QStringLiteral("imgSelCar"));
    m_imgSelCar->setFixedSize(200, 120);
    m_imgSelCar->setScaledContents(true);
    carRow->addWidget(m_imgSelCar);
    auto *carGrid = new QGridLayout;
    carGrid->setHorizontalSpacing(28);
    carGrid->setVerticalSpacing(10);
    auto *carGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        const BankSelection::CarType &type = BankSelection::carType(i + 1);
        auto *rb = new QRadioButton(type.name, gbSelCarType);
        rb->setObjectName(QStringLiteral("rbSelCarType%1").arg(i + 1));
        rb->setProperty("tag", type.tag);
        rb->setFont(UiFonts::songti(17, true));
        carGroup->addButton(rb);
        connect(rb, &QRadioButton::clicked, this, [this, rb] { rbSelCarType1Click(rb); });
        m_rbSelCarType[i] = rb;
        m_lblSelA[i] = new QLabel(gbSelCarType);
        m_lblSelA[i]->setObjectName(QStringLiteral("lblSel%1a").arg(i + 1));
        m_lblSelA[i]->setFont(UiFonts::songti(16, true));
        m_lblSelA[i]->setMinimumWidth(80);
        m_lblSelB[i] = new QLabel(QStringLiteral("准驾车型：") + type.desc, gbSelCarType);
        m_lblSelB[i]->setObjectName(QStringLiteral("lblSel%1b").arg(i + 1));
        m_lblSelB[i]->setFont(big);
        carGrid->addWidget(rb, i, 0);
        carGrid->addWidget(m_lblSelA[i], i, 1);
        carGrid->addWidget(m_lblSelB[i], i, 2);
    }
    carGrid->setColumnStretch(3, 1);
    carRow->addLayout(carGrid, 1);
    v->addWidget(gbSelCarType);

    // Subject.
    auto *gbSelSub = new QGroupBox(QStringLiteral("科目选择"), this);
    gbSelSub->setObjectName(QStringLiteral("gbSelSub"));
    auto *subGrid = new QGridLayout(gbSelSub);
    subGrid->setHorizontalSpacing(28);
    subGrid->setVerticalSpacing(10);
    auto *subGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        const BankSelection::Subject &subject = BankSelection::subject(i == 0 ? 1 : 3);
        auto *rb = new QRadioButton(subject.name, gbSelSub);
        rb->setObjectName(QStringLiteral("rbSelSub%1").arg(subject.tag));
        rb->setProperty("tag", subject.tag);
        rb->setFont(UiFonts::songti(17));
        subGroup->addButton(rb);
        connect(rb, &QRadioButton::clicked, this, [this, rb] { rbSelSub1Click(rb); });
        m_rbSelSub[i] = rb;
        m_lblSelSubHint[i] = new QLabel(subject.hint, gbSelSub);
        m_lblSelSubHint[i]->setObjectName(QStringLiteral("lblSelSubHint%1").arg(subject.tag));
        m_lblSelSubHint[i]->setFont(big);
        subGrid->addWidget(rb, i, 0);
        subGrid->addWidget(m_lblSelSubHint[i], i, 1);
    }
    subGrid->setColumnStretch(2, 1);
    v->addWidget(gbSelSub);

    // Region, eight to a row.
    auto *gbSelArea = new QGroupBox(QStringLiteral("考区选择"), this);
    gbSelArea->setObjectName(QStringLiteral("gbSelArea"));
    auto *areaGrid = new QGridLayout(gbSelArea);
    areaGrid->setHorizontalSpacing(10);
    areaGrid->setVerticalSpacing(10);
    auto *areaGroup = new QButtonGroup(this);
    for (int tag = 1; tag <= BankSelection::RegionCount; ++tag) {
        auto *rb = new QRadioButton(BankSelection::regionName(tag), gbSelArea);
        rb->setObjectName(QStringLiteral("rbSelArea%1").arg(tag));
        rb->setProperty("tag", tag);
        rb->setFont(UiFonts::songti(15));
        areaGroup->addButton(rb);
        connect(rb, &QRadioButton::clicked, this, [this, rb] { rbSelArea1Click(rb); });
        m_rbSelArea[tag - 1] = rb;
        areaGrid->addWidget(rb, (tag - 1) / BankSelection::RegionsPerRow,
                            (tag - 1) % BankSelection::RegionsPerRow);
    }
    v->addWidget(gbSelArea);
    v->addStretch(1);

    for (QRadioButton *rb : m_rbSelCarType)
        setColour(rb, Unchosen);
    for (int i = 0; i < 3; ++i) {
        setColour(m_lblSelA[i], Unchosen);
        setColour(m_lblSelB[i], Unchosen);
    }
    for (int i = 0; i < 2; ++i) {
        setColour(m_rbSelSub[i], Unchosen);
        setColour(m_lblSelSubHint[i], Unchosen);
    }
    for (QRadioButton *rb : m_rbSelArea)
        setColour(rb, Unchosen);
}

QRadioButton *BankSelectPage::carTypeButton(int tag) const
{
    return tag >= 1 && tag <= 3 ? m_rbSelCarType[tag - 1] : nullptr;
}

QRadioButton *BankSelectPage::subjectButton(int tag) const
{
    return tag == 1 ? m_rbSelSub[0] : tag == 3 ? m_rbSelSub[1] : nullptr;
}

QRadioButton *BankSelectPage::areaButton(int tag) const
{
    return tag >= 1 && tag <= BankSelection::RegionCount ? m_rbSelArea[tag - 1] : nullptr;
}

void BankSelectPage::turnOn(QRadioButton *button, void (BankSelectPage::*click)(QRadioButton *))
{
    if (!button || button->isChecked()) return;
    button->setChecked(true);
    (this->*click)(button);
}

void BankSelectPage::applyStoredChoices()
{
    const TDriverInfo &d = m_ctx.DriverInfo;
    turnOn(m_rbSelCarType[d.SubCarTypeID == 1   ? 0
                          : d.SubCarTypeID == 2 ? 1
                                                : 2],
           &BankSelectPage::rbSelCarType1Click);
    turnOn(m_rbSelSub[d.SubSubID == 1 ? 0 : 1], &BankSelectPage::rbSelSub1Click);
    turnOn(areaButton(d.SubAreaID), &BankSelectPage::rbSelArea1Click);
}

void BankSelectPage::rbSelCarType1Click(QRadioButton *button)
{
    for (int i = 0; i < 3; ++i) {
        setColour(m_rbSelCarType[i], Unchosen);
        setColour(m_lblSelA[i], Unchosen);
        setColour(m_lblSelB[i], Unchosen);
    }
    setColour(button, Chosen);
    button->setFocus();
    const QString caption = button->text();
    const int i = caption == u"小车类" ? 0 : caption == u"货车类" ? 1 : 2;
    const BankSelection::CarType &type = BankSelection::carType(i + 1);
    Media::LoadSkinPicture(m_imgSelCar, type.picture);
    setColour(m_lblSelA[i], Qt::red);
    setColour(m_lblSelB[i], Qt::black);
    IniFile &ini = m_ctx.settings();
    const QString section = QStringLiteral("DriverInfo");
    ini.writeInteger(section, QStringLiteral("SubCarTypeID"), button->property("tag").toInt());
    ini.writeString(section, QStringLiteral("SubCarTypeName"), type.name);
    ini.writeString(section, QStringLiteral("SubCarTypeDesc"), type.desc);
    m_ctx.ReadDriverInfo();
}

void BankSelectPage::rbSelSub1Click(QRadioButton *button)
{
    CountBankSizes();
    for (int i = 0; i < 2; ++i) {
        setColour(m_rbSelSub[i], Unchosen);
        setBold(m_rbSelSub[i], false);
        setColour(m_lblSelSubHint[i], Unchosen);
    }
    setColour(button, Chosen);
    setBold(button, true);
    setColour(m_lblSelSubHint[button->text() == u"科目一" ? 0 : 1], Qt::black);
    button->setFocus();
    m_ctx.writeDriverInfo(QStringLiteral("SubSubID"), button->property("tag").toInt());
}

void BankSelectPage::rbSelArea1Click(QRadioButton *button)
{
    for (QRadioButton *rb : m_rbSelArea) {
        setColour(rb, Unchosen);
        setBold(rb, false);
    }
    setColour(button, Chosen);
    setBold(button, true);
    button->setFocus();
    IniFile &ini = m_ctx.settings();
    const QString section = QStringLiteral("DriverInfo");
    ini.writeInteger(section, QStringLiteral("SubAreaID"), button->property("tag").toInt());
    ini.writeString(section, QStringLiteral("SubAreaName"), button->text());
    m_ctx.ReadDriverInfo();
}

void BankSelectPage::CountBankSizes()
{
    const QStringList sizes =
        BankSelection::countBankSizes(m_ctx.dmMain, m_rbSelSub[0]->isChecked());
    for (int i = 0; i < 3; ++i)
        m_lblSelA[i]->setText(sizes.value(i));
}
