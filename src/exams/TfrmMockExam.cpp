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
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QPointer<TfrmMockExam> s_instance;

const QString Right = QStringLiteral("√");
const QString Wrong = QStringLiteral("×");
// List colours of the exam terminal.
const QString White = QStringLiteral("#ffffff");
const QString SkyBlue = QStringLiteral("#a6caf0");
const QString MoneyGreen = QStringLiteral("#c0dcc0");
const QString Red = QStringLiteral("#ff3c3c");

const char *const WindowStyle = R"(
#frmMockExam { background: #0f3a66; }
#pnlMockExam { background: #dfe9f4; }
#pnlMockExamLogin { background: #1c62aa; }
#pnlQuestion, #pnlQuestionBody, #pnlQuestionLeft, #pnlQuestionClient { background: transparent; }
#pnlSubPic { background: #ffffff; }
#pnlPic { background: #ffffff; }
#lblMockExamTitle { color: #0c3566; }
#lblMockExamID, #lblMockExamName, #lblMockExamMsg { color: red; }
QLineEdit { border: none; background: white; }
QPushButton { border: 1px solid #6f93bb; border-radius: 3px; color: #10233f;
              background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d3e2f3); }
QPushButton:hover { border-color: #1c62aa; }
QPushButton:pressed { background: #b8d0ea; }
QPushButton:disabled { color: #98a6b5; border-color: #c2cedb; background: #eef2f6; }
#lblMyAnswer { color: red; }
#lblTime { color: #c00000; }
)";

// One number of the list in a colour (a palette, not a style sheet: recolouring stays cheap).
void paintCell(QLabel *l, const QString &background)
{
    if (!l) return;
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(background));
    p.setColor(QPalette::WindowText, background == Red ? Qt::white : Qt::black);
    l->setPalette(p);
}

bool isChoice(const TSub &q)
{
    return q.SubFormatID == 2 || q.SubFormatID == 3;
}

} // namespace

TfrmMockExam *TfrmMockExam::open(AppContext &context, ExamRun &run, const TKeyboardInfo &keys)
{
    if (s_instance) return s_instance;
    if (!ExamPaper::GeneratePaper(context, run.session())) return nullptr;
    const int places = examRules(context.DriverInfo.SubSubID).questions;
    if (run.session().count() > places) {
        MessageBox::warning(
            QStringLiteral("试卷共有%1题，多于考试界面的%2个题号，无法进行仿真考试！"
                           "请检查题库的抽题比例。")
                .arg(run.session().count())
                .arg(places));
        return nullptr;
    }
    return new TfrmMockExam(context, run, keys);
}

TfrmMockExam *TfrmMockExam::instance()
{
    return s_instance;
}

TfrmMockExam::TfrmMockExam(AppContext &context, ExamRun &run, const TKeyboardInfo &keys,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(context), m_run(run), m_keys(keys)
{
    s_instance = this;
    setObjectName(QStringLiteral("frmMockExam"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(m_ctx.DriverInfo.SubSubID == 1 ? QStringLiteral("驾驶员科目一考试")
                                                  : QStringLiteral("驾驶员科目四考试"));
    setFont(UiFonts::songti(14));
    setStyleSheet(QString::fromUtf8(WindowStyle));
    setMinimumSize(800, 600);
    buildLogin();
    buildExam();
    buildList();
    m_pnlMockExam->hide();
    m_edtName->setText(m_ctx.DriverInfo.Name);
    m_edtID->setText(m_ctx.DriverInfo.ID);
    m_failWarningShown = false;

    connect(&m_run, &ExamRun::clockChanged, m_lblTime, &QLabel::setText);
    connect(&m_run, &ExamRun::handedIn, this, [this](int, bool timeUp) {
        if (timeUp) timeRanOut();
    });
    qApp->installEventFilter(this);
    Media::HideTaskbar();
}

TfrmMockExam::~TfrmMockExam()
{
    qApp->removeEventFilter(this);
    Media::RestoreTaskbar();
}

void TfrmMockExam::resetList()
{
    const int count = m_run.session().count();
    for (int n = 1; n <= listSize(); ++n) {
        QLabel *l = m_list.at(n - 1);
        l->setText(QString::number(n));
        paintCell(l, White);
        // A short paper (too little stock) numbers only the questions it holds.
        l->setVisible(n <= count);
    }
}

QLabel *TfrmMockExam::listLabel(int n) const
{
    return n >= 1 && n <= listSize() ? m_list.at(n - 1) : nullptr;
}

void TfrmMockExam::setListCaption(int n, const QString &answer)
{
    if (QLabel *l = listLabel(n)) l->setText(QString::number(n) + u'\n' + answer);
}

void TfrmMockExam::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *panel : {m_pnlMockExamLogin, m_pnlMockExam})
        panel->move((width() - panel->width()) / 2, std::max(0, (height() - panel->height()) / 2));
}

void TfrmMockExam::btnMockExamLoginClick()
{
    const QString name = m_edtName->text();
    const QString id = m_edtID->text();
    if (name.trimmed().isEmpty() || id.trimmed().isEmpty()) {
        MessageBox::warning(EmptyFieldsText, this);
        return;
    }
    if (const QString problem = LearnerRules::signInProblem(name.trimmed(), id.trimmed());
        !problem.isEmpty()) {
        MessageBox::warning(problem, this);
        return;
    }
    m_ctx.writeDriverInfo(QStringLiteral("Name"), name.trimmed());
    m_ctx.writeDriverInfo(QStringLiteral("ID"), id.trimmed());
    m_lblName->setText(name); // as typed
    m_lblSex->setText(m_ctx.DriverInfo.Sex);
    const int car = m_ctx.DriverInfo.SubCarTypeID;
    m_lblCarType->setText(car == 1   ? QStringLiteral("C1")
                          : car == 2 ? QStringLiteral("A2")
                                     : QStringLiteral("A1"));
    m_pnlMockExamLogin->hide();
    m_pnlMockExam->show();
    // The Enter that pressed "确 定" is no stroke of the exam panel.
    m_keyStrokes.clear();
    showPhoto();
    startExam();
}

void TfrmMockExam::startExam()
{
    // Input waits while the paper is recorded; timers and painting go on.
    ExamPaper::RecordPaper(
        m_ctx, m_run.session().SubList, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    m_examRunning = true;
    m_failWarningShown = false;
    m_btnRefer->setText(QStringLiteral("交卷"));
    setAnswerButtons(true);
    m_lblMsg->setStyleSheet(QStringLiteral("color: black;"));
    m_lblMsg->setFont(UiFonts::songti(12));
    resetList();
    m_run.begin();
    m_run.session().CurrentIndex = 1;
    DisplayQuestion(1);
    RecolourList(1, 2);
}

void TfrmMockExam::showPhoto()
{
    QString path = m_ctx.DriverInfo.Pic;
    if (path.isEmpty())
        path = QDir(m_ctx.folder()).filePath(QStringLiteral("EmpPic/DefaultEmpPic.jpg"));
    QPixmap photo;
    if (!photo.load(path)) {
        m_pnlPic->hide();
        return;
    }
    m_imgPic->setPixmap(
        photo.scaled(m_imgPic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_pnlPic->show();
}

bool TfrmMockExam::setAnswerButtons(bool enabled)
{
    for (QPushButton *b : m_btn)
        b->setEnabled(enabled);
    m_question->setOptionsClickable(enabled);
    return enabled;
}

void TfrmMockExam::DisplayQuestion(int n)
{
    PracticeSession &s = m_run.session();
    if (n < 1 || n > s.count()) return;
    const TSub &q = s.SubList.at(n);
    m_question->showQuestion(n, q, s.ticks(n));
    const QString right = Codec::CodeToStr(q.SubAnswer);
    if (isChoice(q)) {
        m_btn[0]->setText(Letters[0]);
        m_btn[1]->setText(Letters[1]);
        m_btn[2]->show();
        m_btn[3]->show();
    } else {
        m_btn[0]->setText(Right);
        m_btn[1]->setText(Wrong);
        m_btn[2]->hide();
        m_btn[3]->hide();
    }
    if (m_examRunning) {
        m_lblMsg->setText(q.SubFormatID == 2 ? QStringLiteral("单选题，请选择你认为正确的答案！")
                          : q.SubFormatID == 3 ? QStringLiteral("多选题，请选择你认为正确的答案！")
                                               : QStringLiteral("判断题，请判断对错！"));
        // A question left with an answer is locked and shows the right one.
        if (!setAnswerButtons(q.MyAnswer.isEmpty() && m_run.isRunning()))
            m_lblMsg->setText(QStringLiteral("正确答案：") + right);
    } else {
        m_lblMsg->setText(QStringLiteral("正确答案：") + right);
    }
    const QString mine = s.ticks(n);
    m_lblMyAnswer->setText(mine == u"对" ? Right : mine == u"错" ? Wrong : mine);
    m_btnLast->setEnabled(n > 1);
    m_btnNext->setEnabled(n < s.count());
}

void TfrmMockExam::RecolourList(int now, int old)
{
    const PracticeSession &s = m_run.session();
    auto colour = [this](int n, const QString &background) { paintCell(listLabel(n), background); };
    const bool exists = old >= 1 && old <= s.count();
    if (m_examRunning) {
        colour(now, now >= 1 && now <= s.count() ? SkyBlue : White);
        if (!exists || s.SubList.at(old).MyAnswer.isEmpty())
            colour(old, White);
        else
            colour(old, QuestionSet::isRight(s.SubList.at(old)) ? MoneyGreen : Red);
    } else {
        if (exists) colour(old, QuestionSet::isRight(s.SubList.at(old)) ? White : Red);
        colour(now, SkyBlue);
    }
}

void TfrmMockExam::answerClick(int button)
{
    PracticeSession &s = m_run.session();
    const int n = s.CurrentIndex;
    if (!m_examRunning || !m_run.isRunning() || n < 1 || n > s.count() ||
        !m_btn[button]->isEnabled())
        return;
    const TSub &q = s.SubList.at(n);
    if (q.SubFormatID == 3) {
        // Ticks wait until the question is confirmed or left: A on the way to AB is no answer.
        const QString ticked = s.toggleTick(n, Letters[button]);
        m_question->setTicks(ticked);
        m_lblMyAnswer->setText(ticked);
        setListCaption(n, ticked);
        return;
    }
    const QString caption = m_btn[button]->text();
    const QString answer = caption == Right   ? QStringLiteral("对")
                           : caption == Wrong ? QStringLiteral("错")
                                              : Letters[button];
    // Judged for the early-fail form only when the question is left: the buttons are still
    // open here, so a form now would tell the learner to change the answer.
    s.judgeAt(n, answer, false);
    m_lblMyAnswer->setText(caption);
    setListCaption(n, caption);
}

void TfrmMockExam::confirmTicks()
{
    PracticeSession &s = m_run.session();
    if (!m_examRunning || !m_run.isRunning()) return;
    // The ticks become the answer; like a single choice it is judged when left.
    s.takeTicks(s.CurrentIndex, false);
}

void TfrmMockExam::checkEarlyFail()
{
    if (m_failWarningShown || !m_run.isRunning() || !m_run.wrongLimitReached()) return;
    m_failWarningShown = true;
    openConfirmRefer(TfrmConfirmRefer::Form::EarlyFail);
}

void TfrmMockExam::goToQuestion(int t)
{
    moveTo(t, true);
}

void TfrmMockExam::btnLastClick()
{
    moveTo(m_run.session().CurrentIndex - 1, false);
}

void TfrmMockExam::btnNextClick()
{
    moveTo(m_run.session().CurrentIndex + 1, false);
}

void TfrmMockExam::moveTo(int t, bool listFirst)
{
    PracticeSession &s = m_run.session();
    const int o = s.CurrentIndex;
    if (t < 1 || t > s.count() || t == o) return;
    const bool wasOpen = m_btn[0]->isEnabled();
    const bool running = m_examRunning && m_run.isRunning();
    // Ticks left on a multiple-choice question are its answer once the learner leaves it.
    if (running) s.takeTicks(o, false);
    // The answer left behind is judged now, before the next question shows.
    if (running && wasOpen && o >= 1 && o <= s.count() && !s.SubList.at(o).MyAnswer.isEmpty()) {
        checkEarlyFail();
        if (!m_examRunning || !isVisible()) return; // handed in: the review or closing took over
    }
    s.CurrentIndex = t;
    if (listFirst) RecolourList(t, o);
    DisplayQuestion(t);
    if (!listFirst) RecolourList(t, o);
    if (running && wasOpen && o >= 1 && o <= s.count()) {
        const TSub &left = s.SubList.at(o);
        if (!left.MyAnswer.isEmpty() && !QuestionSet::isRight(left)) showAnswerHint(o);
    }
}

void TfrmMockExam::showAnswerHint(int n)
{
    auto *hint = new TfrmAswerHint(this);
    m_hint = hint;
    hint->showQuestion(n, m_run.session().SubList.at(n));
    hint->exec();
    delete hint;
}

void TfrmMockExam::openConfirmRefer(TfrmConfirmRefer::Form form)
{
    if (m_confirm) return;
    auto *dialog = new TfrmConfirmRefer(m_run, form, this);
    m_confirm = dialog;
    dialog->exec();
    const TfrmConfirmRefer::Outcome outcome = dialog->outcome();
    delete dialog;
    switch (outcome) {
    case TfrmConfirmRefer::Outcome::Continue:
        break;
    case TfrmConfirmRefer::Outcome::Review:
        m_btnRefer->setText(QStringLiteral("重考"));
        m_examRunning = false;
        setAnswerButtons(false);
        EnterReview();
        break;
    case TfrmConfirmRefer::Outcome::Close:
        m_quitWithoutAsking = true;
        close();
        break;
    }
}

void TfrmMockExam::timeRanOut()
{
    // The run has graded the paper. An open hand-in dialog becomes the time-up form; else the
    // exam's own boxes close and the time-up form follows once their loops have returned.
    if (m_confirm && m_confirm->isAsking()) {
        m_confirm->setForm(TfrmConfirmRefer::Form::TimeUp);
        return;
    }
    setAnswerButtons(false);
    // Only the exam's own windows give way: its correct-answer window and its message boxes.
    // Other dialogs (the tray's, also when parented here) keep what was typed in them.
    if (m_hint) m_hint->reject();
    for (QMessageBox *box : findChildren<QMessageBox *>(Qt::FindDirectChildrenOnly))
        box->reject();
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_confirm) openConfirmRefer(TfrmConfirmRefer::Form::TimeUp);
    });
}

void TfrmMockExam::btnReferClick()
{
    if (m_examRunning) {
        if (m_run.isRunning()) openConfirmRefer(TfrmConfirmRefer::Form::Normal);
        return;
    }
    // The re-take: a new paper without signing in again; the old one stays when none comes.
    PracticeSession &s = m_run.session();
    const TSubList old = s.SubList;
    const int oldIndex = s.CurrentIndex;
    const bool drawn = ExamPaper::GeneratePaper(m_ctx, m_run.session(), this);
    if (drawn && s.count() > listSize())
        MessageBox::warning(
            QStringLiteral("试卷共有%1题，多于考试界面的%2个题号，无法进行仿真考试！"
                           "请检查题库的抽题比例。")
                .arg(s.count())
                .arg(listSize()),
            this);
    if (!drawn || s.count() > listSize()) {
        s.SubList = old;
        s.CurrentIndex = oldIndex;
        return;
    }
    startExam();
}

void TfrmMockExam::EnterReview()
{
    const PracticeSession &s = m_run.session();
    for (int n = 1; n <= s.count() && n <= listSize(); ++n)
        paintCell(m_list.at(n - 1), QuestionSet::isRight(s.SubList.at(n)) ? White : Red);
    m_lblMsg->setStyleSheet(QStringLiteral("color: blue;"));
    m_lblMsg->setFont(UiFonts::songti(15, true));
    m_run.session().CurrentIndex = 1;
    DisplayQuestion(1);
    RecolourList(1, 2);
}

bool TfrmMockExam::FormKeyUp(int key)
{
    if (!m_pnlMockExam->isVisible()) return false;
    if (key == KeyMap::ConfirmKey) {
        const PracticeSession &s = m_run.session();
        const int n = s.CurrentIndex;
        if (!m_examRunning || n < 1 || n > s.count() || s.SubList.at(n).SubFormatID != 3)
            return false;
        confirmTicks();
        return true;
    }
    auto press = [](QPushButton *b) {
        if (b->isEnabled() && b->isVisible()) b->click();
        return true;
    };
    for (const KeyMap::Action action : KeyMap::Actions) {
        if (!KeyMap::claims(action, key, m_keys)) continue;
        switch (action) {
        case KeyMap::Action::Last:
            return press(m_btnLast);
        case KeyMap::Action::Next:
            return press(m_btnNext);
        case KeyMap::Action::A:
            if (m_btn[0]->text() == Letters[0]) return press(m_btn[0]);
            break;
        case KeyMap::Action::B:
            if (m_btn[1]->text() == Letters[1]) return press(m_btn[1]);
            break;
        case KeyMap::Action::C:
            if (m_btn[2]->isEnabled() && m_btn[2]->isVisible()) return press(m_btn[2]);
            break;
        case KeyMap::Action::D:
            return press(m_btn[3]);
        case KeyMap::Action::Right:
            if (m_btn[0]->text() == Right) return press(m_btn[0]);
            break;
        case KeyMap::Action::Wrong:
            if (m_btn[1]->text() == Wrong) return press(m_btn[1]);
            break;
        }
    }
    return false;
}

bool TfrmMockExam::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && m_list.contains(qobject_cast<QLabel *>(watched))) {
        goToQuestion(watched->property("tag").toInt());
        return true;
    }
    if (const int key = m_keyStrokes.take(watched, event, this); key && FormKeyUp(key)) return true;
    return QWidget::eventFilter(watched, event);
}

void TfrmMockExam::closeEvent(QCloseEvent *event)
{
    if (!m_quitWithoutAsking && !MessageBox::question(CloseQuestion, this)) {
        event->ignore();
        return;
    }
    // Nothing is graded on closing; a review simply ends.
    m_run.end();
    event->accept();
}
