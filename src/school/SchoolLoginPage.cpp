#include "SchoolLoginPage.h"

#include "wire/CommandText.h"
#include "Remote.h"
#include "RemoteClient.h"
#include "ui/BusyControl.h"
#include "WebAddress.h"
#include "WebLinks.h"
#include "core/AppContext.h"
#include "core/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SchoolLoginPage::SchoolLoginPage(AppContext &context, RemoteClient &remote, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_remote(remote), m_edtSchoolUserName(new QLineEdit(this)),
      m_edtSchoolUserPassword(new QLineEdit(this))
{
    setObjectName(QStringLiteral("tsSchoolLogin"));
    setWindowTitle(QStringLiteral("驾校登陆"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#tsSchoolLogin { background: #ffffff; }"
        "#pnlSchoolLogin { background: #f3f8fe; border: 1px solid #9bb4d3; border-radius: 6px; }"
        "#lblSchoolLoginTitle { color: #0c3566; font-weight: bold; }"
        "#urllblBuy { color: teal; font-weight: bold; text-decoration: underline; }"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSchoolLogin"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedSize(420, 230);
    auto *title = new QLabel(QStringLiteral("驾校后台登陆"), panel);
    title->setObjectName(QStringLiteral("lblSchoolLoginTitle"));
    auto *lblName = new QLabel(QStringLiteral("驾校ID："), panel);
    lblName->setObjectName(QStringLiteral("lblSchoolUserName"));
    auto *lblPassword = new QLabel(QStringLiteral("密码："), panel);
    lblPassword->setObjectName(QStringLiteral("lblSchoolUserPassword"));
    m_edtSchoolUserName->setObjectName(QStringLiteral("edtSchoolUserName"));
    m_edtSchoolUserName->setParent(panel);
    m_edtSchoolUserPassword->setObjectName(QStringLiteral("edtSchoolUserPassword"));
    m_edtSchoolUserPassword->setParent(panel);
    m_edtSchoolUserPassword->setEchoMode(QLineEdit::Password);
    auto *buy = new QLabel(QStringLiteral("免费注册"), panel);
    buy->setObjectName(QStringLiteral("urllblBuy"));
    buy->setCursor(Qt::PointingHandCursor);
    connect(buy, &QLabel::linkActivated, this, &SchoolLoginPage::urllblBuyClick);
    buy->setText(QStringLiteral("<a href=\"#\" style=\"color: teal;\">免费注册</a>"));
    buy->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_urllblBuy = buy;
    auto *login = new QPushButton(QStringLiteral("登 陆"), panel);
    login->setObjectName(QStringLiteral("btnSchoolLogin"));
    login->setDefault(true);
    m_btnSchoolLogin = login;
    connect(login, &QPushButton::clicked, this, &SchoolLoginPage::btnSchoolLoginClick);
    connect(m_edtSchoolUserPassword, &QLineEdit::returnPressed, this,
            &SchoolLoginPage::btnSchoolLoginClick);

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(30, 18, 30, 18);
    grid->setVerticalSpacing(14);
    grid->addWidget(title, 0, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(lblName, 1, 0, Qt::AlignRight);
    grid->addWidget(m_edtSchoolUserName, 1, 1);
    grid->addWidget(buy, 1, 2);
    grid->addWidget(lblPassword, 2, 0, Qt::AlignRight);
    grid->addWidget(m_edtSchoolUserPassword, 2, 1);
    grid->addWidget(login, 3, 1, Qt::AlignLeft);

    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(2);
}

void SchoolLoginPage::enter()
{
    m_edtSchoolUserName->clear();
    m_edtSchoolUserPassword->clear();
}

void SchoolLoginPage::btnSchoolLoginClick()
{
    if (BusyControl::isBusy(m_btnSchoolLogin)) return; // the first login is on its way
    const QString id = m_edtSchoolUserName->text();
    const QString password = m_edtSchoolUserPassword->text();
    if (id.trimmed().isEmpty() || password.trimmed().isEmpty()) {
        MessageBox::warning(QStringLiteral("请输入驾校ID和密码！"), this);
        m_edtSchoolUserName->setFocus();
        return;
    }
    m_edtSchoolUserPassword->clear(); // the password is kept nowhere
    BusyControl::set(m_btnSchoolLogin, true);
    m_remote.call(
        this, CommandText::build(QStringLiteral("proc_Select_SchoolUser"), {id, password}),
        QStringLiteral("Active"), [this, id](const RemoteReply &reply) {
            BusyControl::set(m_btnSchoolLogin, false);
            if (!reply.ok) {
                MessageBox::error(RemoteClient::failureText(reply));
                MessageBox::warning(QStringLiteral("连接服务器操作失败，请检查网络！"), this);
                return;
            }
            // A reply without a row, or with Result -1, is a refusal.
            const TClientDataSet &cds = reply.data;
            if (cds.recordCount() == 0 || cds.asInt(QStringLiteral("Result")) == -1) {
                MessageBox::warning(QStringLiteral("驾校ID验证失败！"), this);
                return;
            }
            m_ctx.SchoolInfo.SchoolID = cds.asInt(QStringLiteral("SchoolID"));
            m_ctx.SchoolInfo.SchoolName = cds.asText(QStringLiteral("SchoolName"));
            m_ctx.SchoolInfo.UserID = id;
            Q_EMIT loggedIn();
        });
}

void SchoolLoginPage::urllblBuyClick()
{
    if (BusyControl::isBusy(m_urllblBuy)) return;
    const QString name = QStringLiteral("SchoolIDRegisterURL");
    const QString known = m_ctx.URLInfo.get(name);
    if (!known.isEmpty()) {
        openRegistration(known);
        return;
    }
    BusyControl::set(m_urllblBuy, true);
    m_remote.call(this, QStringLiteral("exec proc_Select_DBInfo 'SchoolIDRegisterURL' "),
                  QStringLiteral("Active"), [this, name](const RemoteReply &reply) {
                      BusyControl::set(m_urllblBuy, false);
                      QString address;
                      if (reply.ok && reply.data.recordCount() > 0)
                          address = reply.data.asText(QStringLiteral("InfoContent"));
                      if (!address.isEmpty()) m_ctx.URLInfo.set(name, address);
                      openRegistration(address);
                  });
}

void SchoolLoginPage::openRegistration(const QString &address)
{
    if (address.isEmpty())
        MessageBox::information(WebLinks::NoNetworkText, this);
    else if (!WebAddress::openInBrowser(address))
        MessageBox::warning(WebLinks::BadAddressText, this);
}
