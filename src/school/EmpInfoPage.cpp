#include "EmpInfoPage.h"

#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "school/Remote.h"
#include "school/RemoteClient.h"
#include "ui/BusyControl.h"
#include "school/RemoteFailure.h"
#include "ui/UiFonts.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const char *const PageStyle = R"(
#tsEmpInfo { background: #ffffff; }
#pnlEmpBanner { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f9ff, stop:1 #dbe9f9);
                border: 1px solid #b7cde8; border-radius: 4px; }
#pnlEmpBody { border: 1px solid #d3e1f2; border-radius: 4px; background: #fbfdff; }
#lblHint, #lblEmpPicHint { color: #808080; }
#lblSchoolOffline { color: #b05a00; }
#pnlEmpPic { border: 1px solid #b7cde8; background: #ffffff; }
QLineEdit, QComboBox { min-height: 26px; }
QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 6px 22px; color: #0c3566;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5e5f8); }
QPushButton:hover { border-color: #2f78c8; }
)";

std::function<QString(QWidget *)> &photoChooser()
{
    static std::function<QString(QWidget *)> chooser = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(
            parent, QString(), QString(),
            QStringLiteral(
                "All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    };
    return chooser;
}

QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

void EmpInfoPage::setPhotoChooser(std::function<QString(QWidget *)> chooser)
{
    photoChooser() = std::move(chooser);
}

EmpInfoPage::EmpInfoPage(AppContext &context, RemoteClient &remote, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_remote(remote), m_schools(context.dmMain)
{
    setObjectName(QStringLiteral("tsEmpInfo"));
    setWindowTitle(QStringLiteral("学员信息"));
    setAttribute(Qt::WA_StyledBackground);
    UiFonts::setPageStyle(this, PageStyle);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(18, 14, 18, 14);
    v->setSpacing(12);

    auto *banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("pnlEmpBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    auto *bh = new QHBoxLayout(banner);
    bh->setContentsMargins(12, 8, 12, 8);
    auto *lblEmpInfo = label(QStringLiteral("登记学员信息："), banner, "lblEmpInfo");
    lblEmpInfo->setFont(UiFonts::songti(16, true));
    lblEmpInfo->setStyleSheet(QStringLiteral("color: #1f5fae;"));
    bh->addWidget(lblEmpInfo);
    bh->addWidget(
        label(QStringLiteral("请您填写真实有效的信息，以便驾校查询成绩，并为您预约考试。"), banner,
              "lblEmpInfo1"));
    bh->addStretch(1);
    v->addWidget(banner);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("pnlEmpBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    auto *bv = new QVBoxLayout(body);
    bv->setContentsMargins(24, 18, 24, 18);
    bv->setSpacing(14);

    auto *school = new QHBoxLayout;
    school->addWidget(label(QStringLiteral("所属驾校："), body, "lblSchool"));
    auto combo = [body](const char *name, int width) {
        auto *c = new QComboBox(body);
        c->setObjectName(QString::fromLatin1(name));
        c->setMinimumWidth(width);
        return c;
    };
    m_cbProvince = combo("cbProvince", 150);
    m_cbCity = combo("cbCity", 150);
    m_cbSchool = combo("cbSchool", 220);
    school->addWidget(m_cbProvince);
    school->addWidget(m_cbCity);
    school->addWidget(m_cbSchool);
    school->addStretch(1);
    bv->addLayout(school);
    auto *hints = new QVBoxLayout;
    hints->setSpacing(2);
    hints->addWidget(
        label(QStringLiteral("（没报名或没有您的驾校，请跳过此项设置）"), body, "lblHint"));
    m_lblOffline = label(Offline, body, "lblSchoolOffline");
    m_lblOffline->hide();
    hints->addWidget(m_lblOffline);
    bv->addLayout(hints);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(36);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(14);
    auto edit = [body](const char *name) {
        auto *e = new QLineEdit(body);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(260);
        return e;
    };
    m_edtEmpName = edit("edtEmpName");
    m_edtEmpID = edit("edtEmpID");
    m_cbEmpSex = combo("cbEmpSex", 80);
    m_cbEmpSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_edtEmpMobile = edit("edtEmpMobile");
    m_edtEmpAge = edit("edtEmpAge");
    // Digits only, as the key filter of the age field lets through.
    m_edtEmpAge->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edtEmpAge));
    connect(m_edtEmpAge, &QLineEdit::editingFinished, this, &EmpInfoPage::zeroEmptyAge);
    const std::pair<const char16_t *, QWidget *> rows[] = {
        {u"姓名：", m_edtEmpName},       {u"身份证号：", m_edtEmpID}, {u"性别：", m_cbEmpSex},
        {u"手机号码：", m_edtEmpMobile}, {u"年龄：", m_edtEmpAge},
    };
    int r = 0;
    for (const auto &[caption, widget] : rows) {
        grid->addWidget(label(QString::fromUtf16(caption), body), r, 0, Qt::AlignRight);
        grid->addWidget(widget, r++, 1, Qt::AlignLeft);
    }
    fields->addLayout(grid);

    auto *photo = new QVBoxLayout;
    auto *pnlEmpPic = new QWidget(body);
    pnlEmpPic->setObjectName(QStringLiteral("pnlEmpPic"));
    pnlEmpPic->setAttribute(Qt::WA_StyledBackground);
    pnlEmpPic->setToolTip(QStringLiteral("点击更换头像"));
    auto *pl = new QVBoxLayout(pnlEmpPic);
    pl->setContentsMargins(2, 2, 2, 2);
    m_imgEmpPic = new QLabel(pnlEmpPic);
    m_imgEmpPic->setObjectName(QStringLiteral("imgEmpPic"));
    m_imgEmpPic->setFixedSize(140, 155);
    m_imgEmpPic->setAlignment(Qt::AlignCenter);
    m_imgEmpPic->setCursor(Qt::PointingHandCursor);
    m_imgEmpPic->installEventFilter(this);
    pl->addWidget(m_imgEmpPic);
    photo->addWidget(pnlEmpPic, 0, Qt::AlignHCenter);
    photo->addWidget(label(QStringLiteral("建议尺寸：140*155"), body, "lblEmpPicHint"), 0,
                     Qt::AlignHCenter);
    photo->addStretch(1);
    fields->addLayout(photo);
    fields->addStretch(1);
    bv->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    auto *refer = new QPushButton(QStringLiteral("提 交"), body);
    refer->setObjectName(QStringLiteral("btnEmpRefer"));
    m_btnEmpRefer = refer;
    auto *reset = new QPushButton(QStringLiteral("重 置"), body);
    reset->setObjectName(QStringLiteral("btnReset"));
    buttons->addSpacing(90);
    buttons->addWidget(refer);
    buttons->addSpacing(20);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    bv->addLayout(buttons);
    v->addWidget(body);
    v->addStretch(1);

    connect(m_cbProvince, &QComboBox::activated, this, &EmpInfoPage::cbProvinceChange);
    connect(m_cbCity, &QComboBox::activated, this, &EmpInfoPage::cbCityChange);
    connect(refer, &QPushButton::clicked, this, &EmpInfoPage::btnEmpReferClick);
    connect(reset, &QPushButton::clicked, this, &EmpInfoPage::btnResetClick);
}

QString EmpInfoPage::storedPhoto() const
{
    const QString &pic = m_ctx.DriverInfo.Pic;
    if (!pic.trimmed().isEmpty()) return pic;
    return QDir(m_ctx.filePath(LearnerProfile::PhotoFolder))
        .filePath(LearnerProfile::DefaultPhotoName);
}

void EmpInfoPage::zeroEmptyAge()
{
    if (m_edtEmpAge->text().trimmed().isEmpty()) m_edtEmpAge->setText(QStringLiteral("0"));
}

void EmpInfoPage::enter()
{
    loadPage();
    if (m_schools.synced() || m_fetching) return;
    // The lists wait for the server's copy; the rest of the page is usable meanwhile.
    m_fetching = true;
    for (QComboBox *c : {m_cbProvince, m_cbCity, m_cbSchool})
        c->setEnabled(false);
    m_lblOffline->hide();
    m_remote.run<std::shared_ptr<TClientDataSet>>(
        this,
        [](const RemoteClient::Abort &abort) {
            auto remote = std::make_shared<TClientDataSet>();
            if (!LearnerProfile::SchoolList::fetch(*remote, &abort)) remote.reset();
            return remote;
        },
        [this](const std::shared_ptr<TClientDataSet> &remote) {
            TClientDataSet none;
            schoolListFetched(remote != nullptr, remote ? *remote : none);
        });
}

void EmpInfoPage::schoolListFetched(bool fetched, TClientDataSet &remote)
{
    m_fetching = false;
    const bool listed = fetched && m_schools.store(remote);
    for (QComboBox *c : {m_cbProvince, m_cbCity, m_cbSchool})
        c->setEnabled(listed);
    m_lblOffline->setVisible(!listed);
    if (listed) fillLists(); // the lists disabled meanwhile: nothing chosen there is lost
}

void EmpInfoPage::refill(QComboBox *box, const QString &first, const QStringList &items)
{
    box->clear();
    box->addItem(first);
    box->addItems(items);
    box->setCurrentIndex(0);
}

void EmpInfoPage::loadPage()
{
    m_ctx.ReadDriverInfo();
    const TDriverInfo &d = m_ctx.DriverInfo;
    m_edtEmpName->setText(d.Name);
    m_edtEmpID->setText(d.ID);
    m_cbEmpSex->setCurrentIndex(m_cbEmpSex->findText(d.Sex));
    m_edtEmpMobile->setText(d.Mobile);
    m_edtEmpAge->setText(QString::number(d.Age));
    fillLists();
    m_photo = storedPhoto();
    showPhoto(m_photo);
}

void EmpInfoPage::fillLists()
{
    const TDriverInfo &d = m_ctx.DriverInfo;
    refill(m_cbProvince, QStringLiteral("-- 选择省份 --"), m_schools.provinces());
    refill(m_cbCity, QStringLiteral("-- 选择城市 --"), {});
    refill(m_cbSchool, QStringLiteral("-- 选择驾校 --"), {});
    if (!d.ProcName.isEmpty()) m_cbProvince->setCurrentIndex(m_cbProvince->findText(d.ProcName));
    if (!d.CityName.isEmpty()) {
        m_cbCity->addItems(m_schools.cities(m_cbProvince->currentText()));
        m_cbCity->setCurrentIndex(m_cbCity->findText(d.CityName));
    }
    if (!d.SchoolName.isEmpty()) {
        m_cbSchool->addItems(
            m_schools.schools(m_cbProvince->currentText(), m_cbCity->currentText()));
        m_cbSchool->setCurrentIndex(m_cbSchool->findText(d.SchoolName));
    }
}

void EmpInfoPage::showPhoto(const QString &path)
{
    QPixmap pic;
    if (pic.load(path))
        m_imgEmpPic->setPixmap(
            pic.scaled(m_imgEmpPic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void EmpInfoPage::cbProvinceChange()
{
    refill(m_cbCity, QStringLiteral("-- 选择城市 --"),
           m_cbProvince->currentIndex() > 0 ? m_schools.cities(m_cbProvince->currentText())
                                            : QStringList());
    refill(m_cbSchool, QStringLiteral("-- 选择驾校 --"), {});
}

void EmpInfoPage::cbCityChange()
{
    refill(m_cbSchool, QStringLiteral("-- 选择驾校 --"),
           m_cbCity->currentIndex() > 0
               ? m_schools.schools(m_cbProvince->currentText(), m_cbCity->currentText())
               : QStringList());
}

bool EmpInfoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgEmpPic && event->type() == QEvent::MouseButtonRelease) {
        imgEmpPicClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EmpInfoPage::imgEmpPicClick()
{
    const QString chosen = photoChooser() ? photoChooser()(this) : QString();
    if (chosen.isEmpty()) return;
    const QString target =
        QDir(m_ctx.filePath(LearnerProfile::PhotoFolder)).filePath(LearnerProfile::PhotoName);
    if (!LearnerProfile::takePhoto(chosen, target)) {
        MessageBox::warning(QStringLiteral("无法读取或保存所选的照片，请换一张照片！"), this);
        return;
    }
    m_photo = target;
    showPhoto(m_photo);
}

void EmpInfoPage::btnResetClick()
{
    m_edtEmpName->clear();
    m_edtEmpID->clear();
    m_edtEmpMobile->clear();
    m_edtEmpAge->clear();
    m_cbEmpSex->setCurrentIndex(0);
    m_photo = storedPhoto();
    showPhoto(m_photo);
}

void EmpInfoPage::btnEmpReferClick()
{
    if (BusyControl::isBusy(m_btnEmpRefer)) return; // the last submit is on its way
    zeroEmptyAge();
    auto chosen = [](QComboBox *c) { return c->currentIndex() > 0 ? c->currentText() : QString(); };
    const LearnerProfile::Form form{
        m_edtEmpName->text(),   m_edtEmpID->text(),  m_cbEmpSex->currentText(),
        m_edtEmpMobile->text(), m_edtEmpAge->text(), m_photo,
        chosen(m_cbProvince),   chosen(m_cbCity),    chosen(m_cbSchool)};
    LearnerProfile::ServerCopy copy;
    const LearnerProfile::Submitted stored =
        LearnerProfile::store(m_ctx, m_schools, form, &copy);
    if (!stored.problem.isEmpty()) {
        MessageBox::warning(stored.problem, this);
        return;
    }
    // Stored here; the server's copy and the logo follow aside, and the answer after them.
    BusyControl::set(m_btnEmpRefer, true);
    m_remote.run<RemoteFailure>(
        this,
        [copy](const RemoteClient::Abort &abort) { return LearnerProfile::send(copy, &abort); },
        [this, logoPath = stored.logoPath](const RemoteFailure &serverCopy) {
            BusyControl::set(m_btnEmpRefer, false);
            Q_EMIT schoolLogoChanged(logoPath);
            if (serverCopy == RemoteFailure::RegisteredElsewhere)
                MessageBox::warning(LearnerKeyRefusedText, this);
            else
                MessageBox::information(QStringLiteral("提交成功！"), this);
        });
}
