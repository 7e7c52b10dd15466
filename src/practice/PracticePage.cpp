#include "PracticePage.h"

#include "Navigator.h"
#include "PathBar.h"
#include "PlanBar.h"
#include "PracticeModes.h"
#include "QuestionSet.h"
#include "SubListGrid.h"
#include "core/AppContext.h"
#include "core/Codec.h"
#include "core/MessageBox.h"
#include "media/AnimationPlayer.h"
#include "media/Packs.h"
#include "media/RichTextPicture.h"
#include "media/SoundPlayer.h"
#include "practice/KeyMap.h"
#include "shell/UiFonts.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString Letters[4] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D")};

QString withoutLineFeeds(QString text)
{
    text.remove(u'\n');
    text.remove(u'\r');
    return text;
}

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

PracticePage::PracticePage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_session(context.practice)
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

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);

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
    m_pnlQuestion = new QWidget(panel);
    m_pnlQuestion->setObjectName(QStringLiteral("pnlQuestion"));
    auto *questionRow = new QHBoxLayout(m_pnlQuestion);
    questionRow->setContentsMargins(0, 0, 0, 0);
    questionRow->setSpacing(10);
    auto *scroll = new QScrollArea(m_pnlQuestion);
    scroll->setObjectName(QStringLiteral("sbQuestion"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pnlQuestionBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 4, 0);
    bodyLayout->setSpacing(0);
    const QFont questionFont = UiFonts::songti(19, true);
    m_lblQuestion = label(QStringLiteral("lblQuestion"), QString(), body);
    m_lblQuestion->setFont(questionFont);
    m_lblQuestion->setWordWrap(true);
    m_lblQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblQuestion->setStyleSheet(QStringLiteral("color: #10233f;"));
    bodyLayout->addWidget(m_lblQuestion);

    auto *options = new QHBoxLayout;
    options->setSpacing(2);
    m_pnlQuestionLeft = new QWidget(body);
    m_pnlQuestionLeft->setObjectName(QStringLiteral("pnlQuestionLeft"));
    m_pnlQuestionLeft->setFixedWidth(28);
    m_pnlQuestionClient = new QWidget(body);
    m_pnlQuestionClient->setObjectName(QStringLiteral("pnlQuestionClient"));
    auto *optionLabels = new QVBoxLayout(m_pnlQuestionClient);
    optionLabels->setContentsMargins(0, 0, 0, 0);
    optionLabels->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto *marker = new QCheckBox(Letters[i] + u':', m_pnlQuestionLeft);
        marker->setObjectName(u"cbQuestion"_qs + Letters[i]);
        marker->setFont(UiFonts::songti(16, true));
        marker->setFocusPolicy(Qt::NoFocus);
        marker->setAttribute(Qt::WA_TransparentForMouseEvents); // read-only
        m_cbQuestion[i] = marker;
        auto *option = label(u"lblQuestion"_qs + Letters[i], QString(), m_pnlQuestionClient);
        option->setFont(questionFont);
        option->setWordWrap(true);
        option->setStyleSheet(QStringLiteral("color: #10233f;"));
        option->installEventFilter(this);
        optionLabels->addWidget(option);
        m_lblQuestionOption[i] = option;
    }
    options->addWidget(m_pnlQuestionLeft);
    options->addWidget(m_pnlQuestionClient, 1);
    bodyLayout->addLayout(options);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    questionRow->addWidget(scroll, 1);

    m_pnlSubPic = new QWidget(m_pnlQuestion);
    m_pnlSubPic->setObjectName(QStringLiteral("pnlSubPic"));
    m_pnlSubPic->setAttribute(Qt::WA_StyledBackground);
    m_pnlSubPic->setFixedSize(300, 150);
    auto *picLayout = new QVBoxLayout(m_pnlSubPic);
    picLayout->setContentsMargins(1, 1, 1, 1);
    m_imgSubPic = label(QStringLiteral("imgSubPic"), QString(), m_pnlSubPic);
    m_imgSubPic->setAlignment(Qt::AlignCenter);
    m_imgSubPic->setCursor(Qt::PointingHandCursor);
    m_imgSubPic->installEventFilter(this);
    picLayout->addWidget(m_imgSubPic);
    m_sfSubMovie = new AnimationPlayer(m_pnlSubPic);
    m_sfSubMovie->setObjectName(QStringLiteral("sfSubMovie"));
    m_sfSubMovie->setCursor(Qt::PointingHandCursor);
    m_sfSubMovie->hide();
    connect(m_sfSubMovie, &AnimationPlayer::clicked, this, &PracticePage::subMovieClicked);
    picLayout->addWidget(m_sfSubMovie);
    questionRow->addWidget(m_pnlSubPic, 0, Qt::AlignTop);
    v->addWidget(m_pnlQuestion, 1);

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
    m_lblTimeHint = label(QStringLiteral("lblTimeHint"), QStringLiteral("剩余时间："), panel);
    m_lblTime = label(QStringLiteral("lblTime"), QStringLiteral("45:00"), panel);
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
    m_btnHintResult = wide(QStringLiteral("btnHintResult"), HideAnswerText);
    connect(m_btnHintResult, &QPushButton::clicked, this, &PracticePage::btnHintResultClick);
    m_btnRepeatExam = wide(QStringLiteral("btnRepeatExam"), QStringLiteral("交卷"));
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
    m_cbSoundHint = new QCheckBox(QStringLiteral("语言提示"), corner);
    m_cbSoundHint->setObjectName(QStringLiteral("cbSoundHint"));
    m_cbSoundHint->setChecked(true);
    m_cbSoundHint->setFocusPolicy(Qt::NoFocus);
    auto *hint = label(QStringLiteral("lblKeyHint"),
                       QStringLiteral("按←键返回上一题 按→键前往下一题"), corner);
    c->addWidget(m_cbToNextSub);
    c->addWidget(m_cbSoundHint);
    c->addWidget(hint);
    m_pcSub->setCornerWidget(corner, Qt::TopRightCorner);
    v->addWidget(m_pcSub);
}

bool PracticePage::examRunning() const
{
    return m_btnRepeatExam->isVisibleTo(this) && m_btnRepeatExam->isEnabled();
}

bool PracticePage::handedIn() const
{
    return m_btnRepeatExam->isVisibleTo(this) && !m_btnRepeatExam->isEnabled();
}

void PracticePage::showExamReview()
{
    m_btnNewExam->show();
    setAnswerShown(true);
    m_lblSubResultMark->show();
    if (m_session.count() < 1) return;
    m_session.CurrentIndex = 1;
    ShowQuestion(1);
}

void PracticePage::setAnswerShown(bool shown)
{
    m_lblRightAnswer1->parentWidget()->setVisible(shown);
    m_lblRightAnswer->setVisible(shown);
    m_lbl2->setVisible(shown);
    m_lblRightAnswer1->setVisible(shown);
    m_btnHintResult->setText(shown ? HideAnswerText : ShowAnswerText);
}

void PracticePage::setExplanationTabVisible(bool visible)
{
    m_pcSub->setTabVisible(1, visible);
}

bool PracticePage::OpenQuestionSet(const QString &condition, int order)
{
    if (!m_session.OpenQuestionSet(condition, order)) return false;
    showLoadedSet();
    return true;
}

bool PracticePage::OpenSequentialSet(bool resume)
{
    if (!m_session.OpenSequentialSet(resume)) return false;
    showLoadedSet();
    return true;
}

void PracticePage::showLoadedSet()
{
    const int n = m_session.count();
    m_pbPlan->setMaximum(n);
    m_sgSubList->setCount(n);
    setAnswerShown(false);
    // A click past the last number disabled these; a new set starts with them usable.
    setJumpButtonsEnabled(true);
    if (m_session.CurrentIndex >= 1 && m_session.CurrentIndex <= n)
        ShowQuestion(m_session.CurrentIndex);
    m_pcSub->setCurrentIndex(0);
    m_lblRightRate->setText(m_session.rateText());
    m_lblAllAndRight->setText(m_session.countText());
}

void PracticePage::ShowQuestion(int n)
{
    if (n < 1 || n > m_session.count()) return;
    ++m_shown;
    const TSub &q = m_session.SubList.at(n);
    m_pnlQuestionClient->hide();
    m_pnlQuestionLeft->hide();
    m_lblQuestion->setText(QString::number(n) + QStringLiteral("、 ") +
                           withoutLineFeeds(Codec::CodeToStr(q.SubContent)) + u'\n');
    m_btnOK->hide();

    const bool choice = q.SubFormatID == 2 || q.SubFormatID == 3;
    const bool multiple = q.SubFormatID == 3;
    if (choice) {
        const QString *texts[4] = {&q.AAnswer, &q.BAnswer, &q.CAnswer, &q.DAnswer};
        for (int i = 0; i < 4; ++i) {
            m_lblQuestionOption[i]->setText(withoutLineFeeds(Codec::CodeToStr(*texts[i])));
            QCheckBox *marker = m_cbQuestion[i];
            marker->setChecked(multiple && q.MyAnswer.contains(Letters[i]));
            // Single choice draws the letter alone; restyle only when the kind changes.
            const QVariant was = marker->property("multiple");
            if (!was.isValid() || was.toBool() != multiple) {
                marker->setProperty("multiple", multiple);
                marker->setStyleSheet(
                    multiple ? QString()
                             : QStringLiteral("QCheckBox::indicator { width: 0px; "
                                              "height: 0px; } QCheckBox { spacing: 0px; }"));
            }
        }
        if (multiple) m_btnOK->show();
        m_btn[1]->setText(Letters[1]);
        m_btn[2]->setText(Letters[2]);
        for (QPushButton *b : m_btn)
            b->show();
    } else {
        m_btn[1]->setText(QStringLiteral("对"));
        m_btn[2]->setText(QStringLiteral("错"));
        m_btn[0]->hide();
        m_btn[3]->hide();
        m_btn[1]->show();
        m_btn[2]->show();
    }
    for (QPushButton *b : m_btn)
        b->setEnabled(!handedIn());
    // "确定" takes a multiple-choice answer: a handed-in paper takes none.
    m_btnOK->setEnabled(!handedIn());

    if (choice) {
        m_pnlQuestionLeft->setFixedWidth(multiple ? 40 : 28);
        for (QCheckBox *marker : m_cbQuestion)
            marker->setFixedWidth(multiple ? 35 : 22);
        m_pnlQuestionLeft->show();
        m_pnlQuestionClient->show();
        placeMarkers();
    }

    showPicture(q);

    const QString right = Codec::CodeToStr(q.SubAnswer);
    m_lblRightAnswer1->setText(right);
    m_lblMyAnswer1->setText(q.MyAnswer);
    m_lblSubResultMark->setText(q.MyAnswer.isEmpty()  ? QString()
                                : q.MyAnswer == right ? QStringLiteral("√")
                                                      : QStringLiteral("×"));
    m_pbPlan->setValue(n);
    m_sgSubList->selectNumber(n);

    showExplanation(q);

    const int count = m_session.count();
    if (count == 1) {
        m_btnLast->setEnabled(false);
        m_btnNext->setEnabled(false);
    } else {
        m_btnLast->setEnabled(n > 1);
        m_btnNext->setEnabled(n < count);
    }
}

void PracticePage::placeMarkers()
{
    for (int i = 0; i < 4; ++i) {
        QCheckBox *marker = m_cbQuestion[i];
        const QLabel *option = m_lblQuestionOption[i];
        marker->adjustSize();
        marker->move(0, option->y() + 5);
    }
    m_pnlQuestionLeft->setMinimumHeight(m_pnlQuestionClient->sizeHint().height());
}

bool PracticePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imgSubPic && event->type() == QEvent::MouseButtonPress) {
        Q_EMIT subPictureClicked();
        return true;
    }
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        watched->parent() == m_pnlQuestionClient)
        placeMarkers();
    return QWidget::eventFilter(watched, event);
}

void PracticePage::releaseMovie()
{
    m_sfSubMovie->stop();
    m_sfSubMovie->setMovie(QString());
    if (!m_movieFile.isEmpty()) QFile::remove(m_movieFile);
    m_movieFile.clear();
}

void PracticePage::showPicture(const TSub &q)
{
    releaseMovie();
    m_subPicture = QPixmap();
    m_imgSubPic->clear();
    if (q.SubContentPic.isEmpty()) {
        m_pnlSubPic->hide();
        return;
    }
    m_pnlSubPic->show();
    const QString file = Packs::questionPicture(q.SubjectID, q.SubContentPic, q.SubContentPicType);
    if (q.SubContentPicType != u"swf") {
        m_imgSubPic->show();
        m_sfSubMovie->hide();
        if (!file.isEmpty() && m_subPicture.load(file))
            m_imgSubPic->setPixmap(m_subPicture.scaled(
                m_pnlSubPic->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (!file.isEmpty()) QFile::remove(file);
    } else {
        m_imgSubPic->hide();
        m_sfSubMovie->show();
        // The player reads its file while it plays; the file goes with the next question.
        m_movieFile = file;
        m_sfSubMovie->setMovie(file);
        m_sfSubMovie->play();
    }
}

void PracticePage::showExplanation(const TSub &q)
{
    m_reSubAnalyse->clear();
    m_reSubAnalyse->setPlainText(Codec::CodeToStr(q.SubAnalyse));
    if (q.SubAnalysePic.isEmpty()) return;
    // The text is one line of its own; the picture goes on the line after it.
    QTextCursor caret = m_reSubAnalyse->textCursor();
    caret.movePosition(QTextCursor::End);
    caret.insertBlock();
    m_reSubAnalyse->setTextCursor(caret);
    const QString file = Packs::questionPicture(q.SubjectID, q.SubAnalysePic, q.SubAnalysePicType);
    if (file.isEmpty()) return;
    Media::InsertPicture(m_reSubAnalyse, file);
    QFile::remove(file);
    // The explanation is read from its first line, the picture below it.
    m_reSubAnalyse->moveCursor(QTextCursor::Start);
}

void PracticePage::SetModeLayout(const QString &mode)
{
    const PracticeModes::Layout layout = PracticeModes::layoutFor(mode);
    const bool wasHandedIn = handedIn();
    m_btnSetError->hide();
    m_mbSetError->hide();
    m_lblTimeHint->hide();
    m_lblTime->hide();
    m_cbToNextSub->hide();
    m_cbSoundHint->hide();
    m_lblSubResultMark->hide();
    m_lblRightRate->setText(QStringLiteral("正确率：0.00%"));
    m_lblAllAndRight->setText(QStringLiteral("正确/答题：0/0"));
    setAnswerShown(false);
    if (!layout.mockExam) {
        m_lblSubResultMark->show();
        m_btnHintResult->show();
        m_lblRightRate->show();
        m_lblAllAndRight->show();
        m_cbToNextSub->show();
        m_cbSoundHint->show();
        m_btnRepeatExam->hide();
        m_btnNewExam->hide();
    } else {
        m_btnHintResult->hide();
        m_btnNewExam->hide();
        m_lblRightRate->hide();
        m_lblAllAndRight->hide();
        m_btnRepeatExam->setText(QStringLiteral("交卷"));
        m_btnRepeatExam->setEnabled(true);
        m_btnRepeatExam->show();
        m_lblTime->setText(QStringLiteral("45:00"));
        m_lblTimeHint->show();
        m_lblTime->show();
        m_timer1->start();
    }
    // The answer buttons a handed-in paper disabled answer again in the new mode, also on a
    // question shown before the layout changed.
    if (wasHandedIn && !handedIn()) {
        for (QPushButton *b : m_btn)
            b->setEnabled(true);
        m_btnOK->setEnabled(true);
    }
    m_pcSub->setCurrentIndex(0);
    m_sgSubList->setFocus();
    m_btnSetError->setVisible(layout.setError);
    m_mbSetError->setVisible(layout.mbSetError);
}

void PracticePage::SetPathBar(const QStringList &pathTexts)
{
    m_pathTexts = pathTexts;
    m_pbMainPath->setPathTexts(pathTexts);
}

void PracticePage::refreshStatistics()
{
    if (m_session.answered() <= 0) return;
    m_lblRightRate->setText(m_session.rateText());
    m_lblAllAndRight->setText(m_session.countText());
}

void PracticePage::focusGridOnList()
{
    if (m_pcSub->currentIndex() == 0) m_sgSubList->setFocus();
}

void PracticePage::setJumpButtonsEnabled(bool on)
{
    for (QPushButton *b : m_btn)
        b->setEnabled(on);
    m_btnLast->setEnabled(on);
    m_btnNext->setEnabled(on);
    m_btnSetError->setEnabled(on);
    m_mbSetError->setEnabled(on);
    m_btnHintResult->setEnabled(on);
}

void PracticePage::btnAClick(QPushButton *b)
{
    const int index = m_session.CurrentIndex;
    if (index < 1 || index > m_session.count()) return;
    const TSub &q = m_session.SubList.at(index);
    if (q.SubFormatID == 3) {
        const QString caption = b->text();
        const int i = caption == u"A" ? 0 : caption == u"B" ? 1 : caption == u"C" ? 2 : 3;
        m_cbQuestion[i]->setChecked(!m_cbQuestion[i]->isChecked());
        QString ticked;
        for (int k = 0; k < 4; ++k)
            if (m_cbQuestion[k]->isChecked()) ticked += Letters[k];
        m_lblMyAnswer1->setText(ticked);
        return;
    }
    m_lblMyAnswer1->setText(b->text());
    judge(b->text());
}

void PracticePage::btnOKClick()
{
    const int index = m_session.CurrentIndex;
    if (index < 1 || index > m_session.count() || m_session.SubList.at(index).SubFormatID != 3)
        return;
    judge(m_lblMyAnswer1->text());
}

void PracticePage::judge(const QString &answer)
{
    const PracticeSession::Judged result = m_session.judge(answer, m_N1->isChecked());
    m_lblSubResultMark->setText(result.right ? QStringLiteral("√") : QStringLiteral("×"));
    const bool mockExam = m_session.CurrentMode == PracticeModes::MockExam;
    if (!mockExam && m_cbSoundHint->isChecked()) playSound(result.sound);
    refreshStatistics();
    m_sgSubList->viewport()->update();

    // After a short pause, move on from a right answer; nothing when the question changed.
    const quint64 shown = m_shown;
    QTimer::singleShot(300, this, [this, shown] {
        if (shown != m_shown || !isVisible()) return;
        if (m_session.CurrentMode != PracticeModes::MockExam && m_cbToNextSub->isChecked() &&
            m_btnNext->isEnabled() && m_lblSubResultMark->text() == u"√")
            m_btnNext->click();
        focusGridOnList();
    });
}

void PracticePage::btnLastClick()
{
    if (m_session.CurrentIndex <= 1) return;
    --m_session.CurrentIndex;
    ShowQuestion(m_session.CurrentIndex);
    focusGridOnList();
}

void PracticePage::btnNextClick()
{
    if (m_session.CurrentIndex >= m_session.count()) return;
    ++m_session.CurrentIndex;
    ShowQuestion(m_session.CurrentIndex);
    focusGridOnList();
}

void PracticePage::btnHintResultClick()
{
    if (m_btnHintResult->text() == ShowAnswerText) {
        setAnswerShown(true);
        m_pcSub->setCurrentIndex(1);
    } else {
        setAnswerShown(false);
        m_pcSub->setCurrentIndex(0);
    }
    focusGridOnList();
}

void PracticePage::pcSubPageChange(int index)
{
    setAnswerShown(index == 1);
}

void PracticePage::sgSubListMouseDown(int number)
{
    if (number > m_session.count()) {
        setJumpButtonsEnabled(false);
        return;
    }
    setJumpButtonsEnabled(true);
    m_session.CurrentIndex = number;
    ShowQuestion(number);
}

void PracticePage::pbPlanMouseDown(int x)
{
    const int k = Navigator::progressIndex(x, m_pbPlan->width(), m_session.count());
    if (k >= 1) {
        // Like a jump from the grid, this makes the buttons a click past the end disabled usable
        // again.
        setJumpButtonsEnabled(true);
        m_session.CurrentIndex = k;
        ShowQuestion(k);
    }
    focusGridOnList();
}

void PracticePage::btnSetErrorClick()
{
    m_session.setWrongMark(m_session.CurrentIndex, true);
    focusGridOnList();
}

void PracticePage::N2Click()
{
    if (!m_session.setWrongMark(m_session.CurrentIndex, false)) return;
    focusGridOnList();
    MessageBox::information(QStringLiteral("删除当前错题成功！"), this);
}

void PracticePage::N3Click()
{
    if (!MessageBox::question(QStringLiteral("确定要清空所有错题吗？"), this)) return;
    if (!m_session.clearWrongBook()) return;
    MessageBox::information(QStringLiteral("清空所有错题成功，您暂无错题，请选择其它练习模式！"),
                            this);
    Q_EMIT wrongBookCleared();
}

bool PracticePage::FormKeyUp(int key)
{
    const KeyMap::Decision d =
        KeyMap::decide(key, m_ctx.KeyboardInfo, m_btn[1]->text(), m_btn[2]->text());
    if (!d.consumed) return false;
    QPushButton *target = nullptr;
    bool needsVisible = true;
    switch (d.action) {
    case KeyMap::Action::Last:
        target = m_btnLast;
        needsVisible = false;
        break;
    case KeyMap::Action::Next:
        target = m_btnNext;
        needsVisible = false;
        break;
    case KeyMap::Action::A:
        target = m_btn[0];
        break;
    case KeyMap::Action::B:
    case KeyMap::Action::Right:
        target = m_btn[1];
        break;
    case KeyMap::Action::C:
    case KeyMap::Action::Wrong:
        target = m_btn[2];
        break;
    case KeyMap::Action::D:
        target = m_btn[3];
        break;
    }
    if (target->isEnabled() && (!needsVisible || target->isVisibleTo(this))) target->click();
    return true;
}

void PracticePage::playSound(const QString &name)
{
    Media::PlaySound(name);
}
