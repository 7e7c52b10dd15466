#include "TfrmMain.h"

#include "core/AppContext.h"
#include "core/MessageBox.h"
#include "media/MediaUtils.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmMain::TfrmMain(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tolvane助手"));
    setMinimumSize(1020, 760);
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(14);
    setFont(font);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_pnlHeader = new QWidget(this);
    m_pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    m_pnlHeader->setFixedHeight(100);
    auto *headerLayout = new QHBoxLayout(m_pnlHeader);
    headerLayout->addStretch();
    m_imgSchoolLogo = new QLabel(m_pnlHeader);
    m_imgSchoolLogo->setObjectName(QStringLiteral("imgSchoolLogo"));
    headerLayout->addWidget(m_imgSchoolLogo);
    outer->addWidget(m_pnlHeader);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    m_pcMenu = new QStackedWidget(this);
    m_pcMenu->setObjectName(QStringLiteral("pcMenu"));
    m_pcMenu->setFixedWidth(180);
    body->addWidget(m_pcMenu);

    m_pnlMain = new QWidget(this);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(m_pnlMain);
    m_pcMain = new QStackedWidget(m_pnlMain);
    m_pcMain->setObjectName(QStringLiteral("pcMain"));
    m_tsMainPage = new QWidget(m_pcMain);
    m_tsMainPage->setObjectName(QStringLiteral("tsMainPage"));
    m_pcMain->addWidget(m_tsMainPage);
    mainLayout->addWidget(m_pcMain);
    body->addWidget(m_pnlMain, 1);
    outer->addLayout(body, 1);

    connect(&m_context, &AppContext::titleChanged, this, &QWidget::setWindowTitle);
    FormCreate();
}

TfrmMain::~TfrmMain() { FormDestroy(); }

void TfrmMain::FormCreate()
{
    m_firstShow = true;
    m_context.URLInfo.setMainURL(
        m_context.installation().readString(QStringLiteral("Web"), QStringLiteral("MainURL")));
    m_context.URLInfo.clearServerURLs();
    m_context.ReadDriverInfo();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmMain::FormShow()
{
    if (m_firstShow) {
        m_pnlMain->layout()->setContentsMargins(8, 8, 8, 8);
        m_pcMain->setCurrentWidget(m_tsMainPage);
        m_firstShow = false;
    }
    // A missing or unreadable logo leaves the picture empty.
    m_imgSchoolLogo->setPixmap(QPixmap(m_context.DriverInfo.SchoolLogoPath));
}

bool TfrmMain::FormCloseQuery()
{
    return MessageBox::question(QStringLiteral("是否要退出系统！"), this);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_quitConfirmed && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmMain::FormClose() { Media::EmptyTempFolder(); }

void TfrmMain::FormDestroy() {}

void TfrmMain::quitProgram()
{
    m_quitConfirmed = true;
    close();
}
