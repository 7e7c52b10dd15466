#include "TfrmMockExam.h"

#include "practice/PracticeSession.h"
#include "ExamPaper.h"
#include "ExamRun.h"
#include "TfrmAswerHint.h"
#include "core/AppContext.h"
#include "core/Codec.h"
#include "core/LearnerRules.h"
#include "core/MessageBox.h"
#include "media/MediaUtils.h"
#include "ui/SkinPicture.h"
#include "practice/KeyMap.h"
#include "ui/QuestionPanel.h"
#include "practice/QuestionSet.h"
#include "ui/UiFonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// The panels of the exam terminal: the sign-in screen, the exam screen and the question list,
// placed at the terminal's fixed positions. Their behaviour is in TfrmMockExam.cpp.

namespace {

const QSize LoginSize(818, 614);
const QSize ExamSize(1024, 743);

QLabel *placed(const QString &name, const QString &text, QWidget *parent, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(x, y);
    return l;
}

QPushButton *placedButton(const QString &name, const QString &text, QWidget *parent,
                          const QRect &place)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

void TfrmMockExam::buildLogin()
{
    m_pnlMockExamLogin = new QWidget(this);
    QWidget *p = m_pnlMockExamLogin;
    p->setObjectName(QStringLiteral("pnlMockExamLogin"));
    p->setAttribute(Qt::WA_StyledBackground);
    p->setFixedSize(LoginSize);
    auto *background = new QLabel(p);
    background->setObjectName(QStringLiteral("imgMockExamLogin"));
    background->setGeometry(QRect(QPoint(0, 0), LoginSize));
    background->setScaledContents(true);
    Media::LoadSkinPicture(background, QStringLiteral("MockExamLogin"));

    placed(QStringLiteral("lblMockExamTitle"), QStringLiteral("Tolvane考场01考台"), p, 450, 230)
        ->setFont(UiFonts::songti(24, true));
    const QFont red = UiFonts::songti(16, true);
    placed(QStringLiteral("lblMockExamID"), QStringLiteral("身份证号："), p, 392, 290)
        ->setFont(red);
    placed(QStringLiteral("lblMockExamName"), QStringLiteral("考生姓名："), p, 392, 338)
        ->setFont(red);
    m_edtID = new QLineEdit(p);
    m_edtID->setObjectName(QStringLiteral("edtID"));
    m_edtID->setGeometry(483, 287, 160, 22);
    m_edtName = new QLineEdit(p);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setGeometry(483, 335, 160, 22);
    m_btnMockExamLogin = placedButton(QStringLiteral("btnMockExamLogin"), QStringLiteral("确 定"),
                                      p, {518, 384, 90, 35});
    m_btnMockExamLogin->setFont(UiFonts::songti(16, true));
    m_btnMockExamLogin->setDefault(true);
    connect(m_btnMockExamLogin, &QPushButton::clicked, this, &TfrmMockExam::btnMockExamLoginClick);
    // Enter in either field presses "确 定", as the default button.
    for (QLineEdit *edit : {m_edtID, m_edtName})
        connect(edit, &QLineEdit::returnPressed, m_btnMockExamLogin, &QPushButton::click);
    placed(QStringLiteral("lblMockExamMsg"), QStringLiteral("点击“确定”按钮开始考试！"), p, 392,
           458)
        ->setFont(red);
}

void TfrmMockExam::buildExam()
{
    m_pnlMockExam = new QWidget(this);
    QWidget *p = m_pnlMockExam;
    p->setObjectName(QStringLiteral("pnlMockExam"));
    p->setAttribute(Qt::WA_StyledBackground);
    p->setFixedSize(ExamSize);
    m_imgMockExam = new QLabel(p);
    m_imgMockExam->setObjectName(QStringLiteral("imgMockExam"));
    m_imgMockExam->setGeometry(QRect(QPoint(0, 0), ExamSize));
    m_imgMockExam->setScaledContents(true);
    // Subject one and subject four have their own screens; any other keeps the plain panel.
    const int subject = m_ctx.DriverInfo.SubSubID;
    if (subject == 1 || subject == 3)
        Media::LoadSkinPicture(m_imgMockExam, QStringLiteral("MockExam%1").arg(subject));

    m_pnlPic = new QWidget(p);
    m_pnlPic->setObjectName(QStringLiteral("pnlPic"));
    m_pnlPic->setAttribute(Qt::WA_StyledBackground);
    m_pnlPic->setGeometry(34, 109, 108, 120);
    m_imgPic = new QLabel(m_pnlPic);
    m_imgPic->setObjectName(QStringLiteral("imgPic"));
    m_imgPic->setGeometry(0, 0, 108, 120);
    m_imgPic->setAlignment(Qt::AlignCenter);
    const QFont details = UiFonts::songti(15, true);
    m_lblName = placed(QStringLiteral("lblName"), QString(), p, 86, 260);
    m_lblSex = placed(QStringLiteral("lblSex"), QString(), p, 86, 287);
    m_lblCarType = placed(QStringLiteral("lblCarType"), QString(), p, 86, 315);
    for (QLabel *l : {m_lblName, m_lblSex, m_lblCarType}) {
        l->setFont(details);
        l->resize(80, 20);
    }

    QuestionPanel::Look look;
    look.questionFont = UiFonts::songti(16, true);
    look.markerFont = UiFonts::songti(15, true);
    look.textColour = QStringLiteral("#000000");
    look.pictureSize = {976, 280};
    look.pictureBeside = false;
    look.radioMarkers = true;
    look.optionClicks = true;
    m_question = new QuestionPanel(look, p);
    // A click on an option's text is a click on its button, under the button's rules.
    connect(m_question, &QuestionPanel::optionClicked, this, [this](int i) {
        if (m_btn[i]->isEnabled() && m_btn[i]->isVisibleTo(this)) m_btn[i]->click();
    });
    m_question->setGeometry(189, 24, 402, 286);
    QWidget *picture = m_question->subPicPanel();
    picture->setParent(p);
    picture->setGeometry(27, 447, 976, 280);
    picture->hide();
    // Nothing here enlarges the picture, so it does not look clickable.
    for (QWidget *shown : picture->findChildren<QWidget *>())
        shown->setCursor(Qt::ArrowCursor);

    const char *names[4] = {"btnA", "btnB", "BtnC", "btnD"};
    for (int i = 0; i < 4; ++i) {
        m_btn[i] =
            placedButton(QLatin1String(names[i]), Letters[i], p, {398 + 50 * i, 332, 50, 26});
        m_btn[i]->setFont(UiFonts::songti(16, true));
        connect(m_btn[i], &QPushButton::clicked, this, [this, i] { answerClick(i); });
    }
    m_lblMyAnswer = placed(QStringLiteral("lblMyAnswer"), QString(), p, 281, 330);
    m_lblMyAnswer->setFont(UiFonts::songti(19, true));
    m_lblMyAnswer->resize(110, 30);
    m_btnLast =
        placedButton(QStringLiteral("btnLast"), QStringLiteral("上一题"), p, {412, 389, 60, 28});
    m_btnNext =
        placedButton(QStringLiteral("btnNext"), QStringLiteral("下一题"), p, {472, 389, 60, 28});
    m_btnRefer =
        placedButton(QStringLiteral("btnRefer"), QStringLiteral("交卷"), p, {532, 389, 60, 28});
    connect(m_btnLast, &QPushButton::clicked, this, &TfrmMockExam::btnLastClick);
    connect(m_btnNext, &QPushButton::clicked, this, &TfrmMockExam::btnNextClick);
    connect(m_btnRefer, &QPushButton::clicked, this, &TfrmMockExam::btnReferClick);
    // The clock in the box the screen draws for it.
    m_lblTime = placed(QStringLiteral("lblTime"), QString(), p, 40, 385);
    m_lblTime->setFont(UiFonts::songti(19, true));
    m_lblTime->setAlignment(Qt::AlignCenter);
    m_lblTime->resize(108, 36);
    m_lblMsg = placed(QStringLiteral("lblMsg"), QString(), p, 189, 382);
    m_lblMsg->setFont(UiFonts::songti(12));
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblMsg->resize(216, 46);
}

void TfrmMockExam::buildList()
{
    qDeleteAll(m_list);
    m_list.clear();
    const int size = examRules(m_ctx.DriverInfo.SubSubID).questions;
    for (int n = 1; n <= size; ++n) {
        const int c = (n - 1) % 12;
        const int r = (n - 1) / 12;
        auto *l = new QLabel(QString::number(n), m_pnlMockExam);
        l->setObjectName(QStringLiteral("SubListLbl%1").arg(n));
        l->setGeometry(614 + 33 * c, 21 + 45 * r, 30, 42);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(UiFonts::songti(12, true));
        l->setProperty("tag", n);
        l->setAutoFillBackground(true);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        m_list.append(l);
    }
    resetList();
}
