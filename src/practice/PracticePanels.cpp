#include "PracticePage.h"

#include "PracticeSession.h"
#include "Navigator.h"
#include "PathBar.h"
#include "PlanBar.h"
#include "PracticeModes.h"
#include "ui/QuestionPanel.h"
#include "QuestionSet.h"
#include "SubListGrid.h"
#include "core/AppContext.h"
#include "core/Codec.h"
#include "core/MessageBox.h"
#include "exams/ExamRules.h"
#include "exams/ExamRun.h"
#include "media/Packs.h"
#include "ui/RichTextPicture.h"
#include "ui/SoundPlayer.h"
#include "practice/KeyMap.h"
#include "ui/UiFonts.h"
#include "ui/QuestionTools.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {


QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

const char *const PageStyle = R"(
#pnlMain1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eaf2fc);
            border: 1px solid #b7cde8; border-radius: 4px; }
#pnlQuestionBody, #pnlQuestionLeft, #pnlQuestionClient { background: transparent; }
#pnlSubPic { background: #ffffff; border: 1px solid #c9d9ee; }
QPushButton { border: 1px solid #7fa6d6; border-radius: 4px; padding: 4px 12px; color: #0c3566;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5e5f8); }
QPushButton:hover { border-color: #2f78c8;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c0dbf7); }
QPushButton:pressed { background: #b4d0f0; }
QPushButton:disabled { color: #9aa7b6; border-color: #c3cfdd; background: #eef2f7; }
QPushButton::menu-indicator { subcontrol-position: right center; right: 6px; }
#btnA, #btnB, #btnC, #btnD { padding: 0px; }
#mbSetError { padding-right: 22px; }
#lblRightRate, #lblAllAndRight { color: #0c3566; }
#lblKeyHint { color: #5b6f88; }
)";

} // namespace

// The page builds its two panels; their behaviour is in PracticePage.cpp.
PracticePage::PracticePage(AppContext &context, PracticeSession &session,
                           const TKeyboardInfo &keys, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_session(session), m_keys(keys)
{
    setObjectName(QStringLiteral("tsSubList"));
    setWindowTitle(QStringLiteral("试题练习"));
    UiFonts::setPageStyle(this, PageStyle);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *upper = new QWidget(this);
    upper->setObjectName(QStringLiteral("pnlMain1"));
    upper->setAttribute(Qt::WA_StyledBackground);
    upper->setFixedHeight(395);
    buildUpperPanel(upper);
    layout->addWidget(upper);
    auto *lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("pnlMain2"));
    buildLowerPanel(lower);
    layout->addWidget(lower, 1);

    SetModeLayout(QString());
    m_btnHintResult->setText(ShowAnswerText);
}

void PracticePage::buildUpperPanel(QWidget *panel)
{
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(10, 6, 10, 5);
    v->setSpacing(4);

    m_pbMainPath = new PathBar(panel);
    connect(m_pbMainPath, &PathBar::entryClicked, this, &PracticePage::pathEntryClicked);
    v->addWidget(m_pbMainPath);

    // Question, options and picture.
    QuestionPanel::Look look;
    look.questionFont = UiFonts::songti(19, true);
    look.markerFont = UiFonts::songti(16, true);
    look.optionClicks = true;
    m_question = new QuestionPanel(look, panel);
    connect(m_question, &QuestionPanel::pictureClicked, this, &PracticePage::subPictureClicked);
    connect(m_question, &QuestionPanel::movieClicked, this, &PracticePage::subMovieClicked);
    // A click on an option's text is a click on its button, under the button's rules.
    connect(m_question, &QuestionPanel::optionClicked, this, [this](int i) {
        if (m_btn[i]->isEnabled() && m_btn[i]->isVisibleTo(this)) m_btn[i]->click();
    });
    v->addWidget(m_question, 1);

    // Answer row: right answer, learner's answer, mark, clock, statistics.
    auto *answerRow = new QHBoxLayout;
    answerRow->setSpacing(6);
    auto underlined = [&](QLabel *&value, QLabel *&line, const QString &valueName,
                          const QString &lineName, const QColor &colour) {
        auto *stack = new QWidget(panel);
        auto *grid = new QGridLayout(stack);
        grid->setContentsMargins(0, 0, 0, 0);
        line = label(lineName, QStringLiteral("_______"), stack);
        line->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        value = label(valueName, QString(), stack);
        value->setFont(UiFonts::songti(21, true));
        value->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        value->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        grid->addWidget(line, 0, 0);
        grid->addWidget(value, 0, 0);
        stack->setMinimumWidth(90);
        stack->setObjectName(valueName + u"Box"_qs);
        return stack;
    };
    m_lblRightAnswer = label(QStringLiteral("lblRightAnswer"), QStringLiteral("正确答案："), panel);
    answerRow->addWidget(m_lblRightAnswer);
    answerRow->addWidget(underlined(m_lblRightAnswer1, m_lbl2, QStringLiteral("lblRightAnswer1"),
                                    QStringLiteral("lbl2"), QColor(0, 0, 128)));
    answerRow->addSpacing(18);
    answerRow->addWidget(label(QStringLiteral("lblMyAnswer"), QStringLiteral("你的答案："), panel));
    QLabel *lbl1 = nullptr;
    answerRow->addWidget(underlined(m_lblMyAnswer1, lbl1, QStringLiteral("lblMyAnswer1"),
                                    QStringLiteral("lbl1"), QColor(0, 0, 255)));
    m_lblSubResultMark = label(QStringLiteral("lblSubResultMark"), QString(), panel);
    m_lblSubResultMark->setFont(UiFonts::songti(24, true));
    m_lblSubResultMark->setStyleSheet(QStringLiteral("color: red;"));
    m_lblSubResultMark->setMinimumWidth(30);
    answerRow->addWidget(m_lblSubResultMark);
    answerRow->addStretch(1);
    m_tools = new QuestionTools(m_ctx, panel); // star and read-aloud
    answerRow->addWidget(m_tools);
    answerRow->addSpacing(16);
    m_lblTimeHint = label(QStringLiteral("lblTimeHint"), QStringLiteral("剩余时间："), panel);
    m_lblTime = label(QStringLiteral("lblTime"), QString(), panel); // the exam run's clock
    m_lblTime->setFont(UiFonts::songti(21, true));
    m_lblTime->setStyleSheet(QStringLiteral("color: #c00000;"));
    answerRow->addWidget(m_lblTimeHint);
    answerRow->addWidget(m_lblTime);
    m_lblRightRate = label(QStringLiteral("lblRightRate"), QStringLiteral("正确率："), panel);
    m_lblAllAndRight =
        label(QStringLiteral("lblAllAndRight"), QStringLiteral("答题/正确："), panel);
    m_lblRightRate->setFont(UiFonts::songti(15, true));
    m_lblAllAndRight->setFont(UiFonts::songti(15, true));
    answerRow->addWidget(m_lblRightRate);
    answerRow->addSpacing(16);
    answerRow->addWidget(m_lblAllAndRight);
    v->addLayout(answerRow);

    // Answer and navigation buttons.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(6);
    for (int i = 0; i < 4; ++i) {
        m_btn[i] = button(u"btn"_qs + Letters[i], Letters[i], panel);
        m_btn[i]->setFixedSize(40, 40);
        m_btn[i]->setFont(UiFonts::songti(24, true));
        QPushButton *b = m_btn[i];
        connect(b, &QPushButton::clicked, this, [this, b] { btnAClick(b); });
        buttonRow->addWidget(b);
    }
    m_btnOK = button(QStringLiteral("btnOK"), QStringLiteral("确定"), panel);
    m_btnOK->setFixedHeight(40);
    connect(m_btnOK, &QPushButton::clicked, this, &PracticePage::btnOKClick);
    buttonRow->addWidget(m_btnOK);
    buttonRow->addSpacing(24);
    auto wide = [&](const QString &name, const QString &text) {
        QPushButton *b = button(name, text, panel);
        b->setFixedHeight(34);
        b->setMinimumWidth(96);
        buttonRow->addWidget(b);
        return b;
    };
    m_btnLast = wide(QStringLiteral("btnLast"), QStringLiteral("上一题"));
    m_btnNext = wide(QStringLiteral("btnNext"), QStringLiteral("下一题"));
    connect(m_btnLast, &QPushButton::clicked, this, &PracticePage::btnLastClick);
    connect(m_btnNext, &QPushButton::clicked, this, &PracticePage::btnNextClick);
    buttonRow->addSpacing(12);
    // Buttons that share one place; one of each pair shows at a time.
    m_btnSetError = wide(QStringLiteral("btnSetError"), QStringLiteral("设为错题"));
    connect(m_btnSetError, &QPushButton::clicked, this, &PracticePage::btnSetErrorClick);
    m_mbSetError = wide(QStringLiteral("mbSetError"), QStringLiteral("清空错题"));
    m_mbSetError->setMinimumWidth(118);
    m_pmSetError = new QMenu(m_mbSetError);
    m_pmSetError->setObjectName(QStringLiteral("pmSetError"));
    m_N1 = m_pmSetError->addAction(QStringLiteral("答对自动删除"));
    m_N1->setObjectName(QStringLiteral("N1"));
    m_N1->setCheckable(true);
    QAction *n2 = m_pmSetError->addAction(QStringLiteral("删除当前错题"));
    n2->setObjectName(QStringLiteral("N2"));
    QAction *n3 = m_pmSetError->addAction(QStringLiteral("清空所有错题"));
    n3->setObjectName(QStringLiteral("N3"));
    connect(n2, &QAction::triggered, this, &PracticePage::N2Click);
    connect(n3, &QAction::triggered, this, &PracticePage::N3Click);
    m_mbSetError->setMenu(m_pmSetError);
    m_btnNewExam = wide(QStringLiteral("btnNewExam"), QStringLiteral("重新出题"));
    connect(m_btnNewExam, &QPushButton::clicked, this, &PracticePage::newPaperClicked);
    m_btnHintResult = wide(QStringLiteral("btnHintResult"), HideAnswerText);
    connect(m_btnHintResult, &QPushButton::clicked, this, &PracticePage::btnHintResultClick);
    m_btnRepeatExam = wide(QStringLiteral("btnRepeatExam"), QStringLiteral("交卷"));
    connect(m_btnRepeatExam, &QPushButton::clicked, this, &PracticePage::btnRepeatExamClick);
    buttonRow->addStretch(1);
    v->addLayout(buttonRow);

    m_pbPlan = new PlanBar(panel);
    connect(m_pbPlan, &PlanBar::pressedAt, this, &PracticePage::pbPlanMouseDown);
    v->addWidget(m_pbPlan);
}

void PracticePage::buildLowerPanel(QWidget *panel)
{
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    m_pcSub = new QTabWidget(panel);
    m_pcSub->setObjectName(QStringLiteral("pcSub"));
    m_pcSub->setDocumentMode(false);
    auto *ts1 = new QWidget(m_pcSub);
    ts1->setObjectName(QStringLiteral("ts1"));
    auto *l1 = new QVBoxLayout(ts1);
    l1->setContentsMargins(4, 4, 4, 4);
    m_sgSubList = new SubListGrid(ts1);
    m_sgSubList->setKindOf([this](int number, int selected) {
        return Navigator::cellKind(m_session.SubList, number, selected, examRunning());
    });
    connect(m_sgSubList, &SubListGrid::cellClicked, this, &PracticePage::sgSubListMouseDown);
    l1->addWidget(m_sgSubList);
    m_pcSub->addTab(ts1, QStringLiteral("考题列表"));

    auto *ts2 = new QWidget(m_pcSub);
    ts2->setObjectName(QStringLiteral("ts2"));
    auto *l2 = new QVBoxLayout(ts2);
    l2->setContentsMargins(4, 4, 4, 4);
    m_reSubAnalyse = new QTextBrowser(ts2);
    m_reSubAnalyse->setObjectName(QStringLiteral("reSubAnalyse"));
    m_reSubAnalyse->setFont(UiFonts::songti(14));
    m_reSubAnalyse->setTextInteractionFlags(Qt::NoTextInteraction); // shows, takes no input
    m_reSubAnalyse->setFocusPolicy(Qt::NoFocus);
    m_reSubAnalyse->setOpenLinks(false);
    m_reSubAnalyse->viewport()->installEventFilter(this); // pictures follow its size
    l2->addWidget(m_reSubAnalyse);
    m_pcSub->addTab(ts2, QStringLiteral("试题分析"));
    connect(m_pcSub, &QTabWidget::currentChanged, this, &PracticePage::pcSubPageChange);

    auto *corner = new QWidget(m_pcSub);
    auto *c = new QHBoxLayout(corner);
    c->setContentsMargins(0, 0, 4, 2);
    c->setSpacing(14);
    m_cbToNextSub = new QCheckBox(QStringLiteral("答对自动转到下一题"), corner);
    m_cbToNextSub->setObjectName(QStringLiteral("cbToNextSub"));
    m_cbToNextSub->setChecked(true);
    m_cbToNextSub->setFocusPolicy(Qt::NoFocus);
    // Off unless the learner ticked it; stored at once.
    m_cbShowAnswerOnWrong = new QCheckBox(QStringLiteral("答错显示答案"), corner);
    m_cbShowAnswerOnWrong->setObjectName(QStringLiteral("cbShowAnswerOnWrong"));
    m_cbShowAnswerOnWrong->setFocusPolicy(Qt::NoFocus);
    m_cbShowAnswerOnWrong->setChecked(
        m_ctx.settings().readInteger(SettingsSection, ShowAnswerOnWrongKey, 0) == 1);
    connect(m_cbShowAnswerOnWrong, &QCheckBox::toggled, this, [this](bool on) {
        m_ctx.settings().writeInteger(SettingsSection, ShowAnswerOnWrongKey, on ? 1 : 0);
    });
    m_cbSoundHint = new QCheckBox(QStringLiteral("语言提示"), corner);
    m_cbSoundHint->setObjectName(QStringLiteral("cbSoundHint"));
    m_cbSoundHint->setChecked(true);
    m_cbSoundHint->setFocusPolicy(Qt::NoFocus);
    auto *hint = label(QStringLiteral("lblKeyHint"),
                       QStringLiteral("按←键返回上一题 按→键前往下一题"), corner);
    c->addWidget(m_cbToNextSub);
    c->addWidget(m_cbShowAnswerOnWrong);
    c->addWidget(m_cbSoundHint);
    c->addWidget(hint);
    m_pcSub->setCornerWidget(corner, Qt::TopRightCorner);
    v->addWidget(m_pcSub);
}
