// Renders the main window's practice screens offscreen to PNG files, at 1020 × 760 and at
// 1920 × 1080, over a small bank with real-looking questions and pictures. Run from the
// build folder:  bin/render_screens [folder]   (default: the build folder's "screens")
// The simulation exam is drawn too: its sign-in, the exam, the correct-answer window, the
// hand-in dialog (asking, at time-up, with the result), the review, and the enlarged picture.
// With --db FILE the screens are drawn over a copy of that database instead; with
// --question ID as well, only that question is drawn (question-ID-<size>.png, answer shown).
#include "common/FixtureBank.h"
#include "common/HubFixture.h"
#include "common/PageServer.h"
#include "core/AppContext.h"
#include "core/Clock.h"
#include "core/MessageBox.h"
#include "store/Query.h"
#include "exams/ExamRun.h"
#include "exams/MockExam.h"
#include "exams/TfrmBigPic.h"
#include "exams/TfrmExamResult.h"
#include "exams/TfrmMockExam.h"
#include "media/Packs.h"
#include "practice/PracticePage.h"
#include "practice/SubListGrid.h"
#include "practice/TheoryMenu.h"
#include "wire/CommandText.h"
#include "school/EmpInfoPage.h"
#include "school/GradeQueryPage.h"
#include "school/Remote.h"
#include "school/RemoteClient.h"
#include "school/SchoolLoginPage.h"
#include "school/SchoolManagePage.h"
#include "school/TfrmOpinionFeedback.h"
#include "school/WebPane.h"
#include "shell/HeaderPanel.h"
#include "shell/KeyRowsPanel.h"
#include "shell/KeyboardSetPage.h"
#include "shell/LearningPages.h"
#include "shell/SectionButton.h"
#include "shell/TfrmKeyboardSet.h"
#include "shell/TfrmMain.h"
#include "shell/TrayMenu.h"
#include "ui/UiFonts.h"
#include "practice/Favourites.h"
#include "ui/QuestionTools.h"
#include "ui/StudyExtras.h"
#include "practice/StudyLog.h"
#include "study/StudyTransferDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <tuple>

namespace {

// Drawn as on a computer with a Mandarin voice, which shows the read-aloud button.
struct SilentVoice : Speaker
{
    bool hasVoice() const override { return true; }
    void say(const QString &) override {}
    void stop() override {}
};

QJsonObject q(int id, const QString &form, const QString &stem, const QStringList &options,
              const QString &answer, const QString &explain, const QString &pic = {},
              const QString &explainPic = {})
{
    QJsonObject o = FixtureBank::question(id, 101, form, answer, static_cast<int>(options.size()));
    o[u"stem"_qs] = stem;
    if (!options.isEmpty()) o[u"options"_qs] = QJsonArray::fromStringList(options);
    o[u"explain"_qs] = explain;
    if (!pic.isEmpty()) {
        o[u"pic"_qs] = pic;
        o[u"picType"_qs] = u"jpg"_qs;
    }
    if (!explainPic.isEmpty()) {
        o[u"explainPic"_qs] = explainPic;
        o[u"explainPicType"_qs] = u"jpg"_qs;
    }
    return o;
}

// Chapter 101 of the fixture, reworded as a learner would meet it.
void realisticChapter(FixtureBank::Files &f)
{
    QJsonArray qs;
    for (const QJsonValue &v : f.questions[u"questions"_qs].toArray())
        if (v.toObject()[u"chapter"_qs].toInt() != 101) qs.append(v);
    qs.append(q(
        1010001, u"judge"_qs,
        u"驾驶机动车在道路上遇前方路口交通阻塞时，应当依次停在路口以外等候，不得进入路口。"_qs, {},
        u"对"_qs,
        u"前方路口堵塞时进入路口会造成路口“锁死”，应当依次在路口外等候。依据：《道路交通安全法》第四十五条。"_qs,
        u"q101_blocked_junction"_qs, u"q101_blocked_junction"_qs));
    qs.append(q(1010002, u"judge"_qs, u"在没有中心线的道路上，机动车最高时速可以达到70公里。"_qs,
                {}, u"错"_qs, u"没有道路中心线的城市道路最高时速为30公里，公路为40公里。"_qs));
    qs.append(q(
        1010003, u"single"_qs, u"在这样的山区道路上下长坡时，应当怎样控制车速？"_qs,
        {u"挂空挡滑行，节约燃油"_qs, u"利用发动机制动，配合使用行车制动"_qs, u"持续踩住制动踏板"_qs,
         u"关闭发动机减速"_qs},
        u"B"_qs,
        u"下长坡要挂低速挡，利用发动机制动控制车速，必要时间断使用行车制动，避免制动器过热失效。"_qs,
        u"q101_mountain_road"_qs));
    qs.append(q(
        1010004, u"multi"_qs, u"机动车在高速公路上发生故障不能移动时，驾驶人应当怎样做？"_qs,
        {u"立即开启危险报警闪光灯"_qs, u"车上人员留在车内等待救援"_qs,
         u"在来车方向150米以外设置警告标志"_qs, u"车上人员迅速转移到右侧路肩上或者应急车道内"_qs},
        u"ACD"_qs,
        u"高速公路上车辆故障时，应开启危险报警闪光灯，在来车方向150米以外设置警告标志，车上人员迅速转移到安全地带并报警。依据：《道路交通安全法》第六十八条。"_qs,
        u"q101_expressway_breakdown"_qs));
    qs.append(
        q(1010005, u"single"_qs, u"驾驶人在驾驶证丢失、损毁期间驾驶机动车的，会受到什么处罚？"_qs,
          {u"处15日以下拘留"_qs, u"吊销驾驶证"_qs, u"处200元以上2000元以下罚款"_qs, u"记3分"_qs},
          u"A"_qs, u"驾驶证丢失、损毁期间驾驶机动车属于违法行为，会被处以罚款或者拘留。"_qs));
    for (int i = 6; i <= 40; ++i)
        qs.append(
            q(1010000 + i, i % 3 ? u"judge"_qs : u"single"_qs,
              QStringLiteral(
                  "第%"
                  "1题：机动车行经人行横道时，应当减速行驶；遇行人正在通过人行横道，应当停车让行。")
                  .arg(i),
              i % 3 ? QStringList{}
                    : QStringList{u"减速"_qs, u"停车让行"_qs, u"鸣喇叭"_qs, u"加速通过"_qs},
              i % 3 ? u"对"_qs : u"B"_qs, u"礼让行人是驾驶人的法定义务。"_qs));
    // Question 41: long options beside a picture, and a picture with the explanation.
    qs.append(q(
        1010041, u"multi"_qs,
        u"在同方向有三条机动车道的高速公路上行驶，下列说法中哪些是正确的？"_qs,
        {u"最左侧车道的最低车速为每小时110公里，车速达不到时应当及时变换到右侧的车道上行驶，不得长时间占用"_qs,
         u"中间车道的最低车速为每小时90公里，在中间车道行驶时车速不能低于这个数值，前方交通拥堵时除外"_qs,
         u"道路限速标志标明的车速与车道行驶车速的规定不一致时，应当按照道路限速标志标明的车速行驶"_qs,
         u"为了节省时间，只要前方没有其他车辆，可以在最右侧的车道上以每小时130公里的速度持续行驶"_qs},
        u"ABC"_qs,
        u"同方向有三条以上车道时，最左侧车道的最低车速为每小时110公里，中间车道为每小时90公里；高速公路的最高车速不得超过每小时120公里。限速标志与车道车速的规定不一致时，以限速标志为准。依据：《道路交通安全法实施条例》第七十八条。"_qs,
        u"q101_expressway_three_lanes"_qs, u"q101_expressway_three_lanes"_qs));
    f.questions[u"questions"_qs] = qs;
}

void settle(int ms = 50)
{
    QTest::qWait(ms);
    // The main window's server calls have answered.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<TfrmMain *>(top); main && !main->remote()->waitIdle())
            qWarning("a server call of the window did not end");
    QApplication::processEvents();
}

QString g_folder;
QString g_size;
QStringList g_written;

void save(QWidget *w, const QString &name)
{
    settle();
    const QString path = QDir(g_folder).filePath(name + u'-' + g_size + u".png"_qs);
    w->grab().save(path);
    g_written << path;
}

// The window as its first paint shows it: the events already posted run (layouts and
// deferred shows come before painting); no timer, no waiting.
void saveNow(QWidget *w, const QString &name)
{
    QCoreApplication::sendPostedEvents();
    const QString path = QDir(g_folder).filePath(name + u'-' + g_size + u".png"_qs);
    w->grab().save(path);
    g_written << path;
}

template <class T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// The page of the local web server behind the home page's web view.
QByteArray homePage()
{
    return QStringLiteral(
               "<html><head><meta charset='utf-8'></head><body "
               "style='margin:0;font-family:sans-serif;"
               "background:linear-gradient(#e8f2fd,#ffffff)'><div style='padding:30px 40px'>"
               "<h1 style='color:#14569f'>文德驾考门户</h1><p style='font-size:18px'>"
               "本周开放预约：科目一、科目四理论考试。请提前在驾校报名处确认考试时间。</p>"
               "<ul style='font-size:16px;line-height:1.8'><li>新学员入学须知</li>"
               "<li>模拟考试常见错题讲解</li><li>安全文明驾驶视频课程</li></ul></div></body></"
               "html>")
        .toUtf8();
}

// The web view, the school pages, feedback and the tray menu, over a real server.
bool startServer(HubFixture *hub, PageServer *pages, const QString &dataFolder)
{
    {
        const QString school = u"文德驾校"_qs;
        hub->admin({u"add-school"_qs, u"--name"_qs, school, u"--area"_qs, u"2"_qs, u"--city"_qs,
                    u"广州"_qs});
        hub->admin({u"add-user"_qs, u"--login"_qs, u"wende"_qs, u"--school"_qs, school},
                   "pass-word-2013\n");
        hub->admin({u"set-url"_qs, u"WebSchoolURL"_qs, pages->url()});
        if (!hub->start() || !hub->writeInstall(dataFolder)) {
            std::fprintf(stderr, "wendrilhub did not start\n");
            return false;
        }
        ChooseServer(IniFile(QDir(dataFolder).filePath(AppContext::InstallFileName)));
        const char16_t *names[] = {u"张三", u"李四", u"王芳", u"赵强"};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3 + i; ++k) {
                TClientDataSet cds;
                ExecRemote(
                    cds,
                    CommandText::build(u"proc_Insert_SchoolEmpGrade"_qs,
                                       {QString(), QStringLiteral("44010119990101%1").arg(1230 + i),
                                        QString::fromUtf16(names[i]), i % 2 ? u"女"_qs : u"男"_qs,
                                        QStringLiteral("1380000000%1").arg(i), qint64(19 + i),
                                        u"广州市天河区"_qs, QString(), school,
                                        k % 2 ? u"科目四"_qs : u"科目一"_qs, qint64(1500 + k * 60),
                                        qint64(88 + (k * 3 + i) % 13),
                                        QDateTime::currentDateTime().addDays(-k).toString(
                                            u"yyyy-MM-dd HH:mm:ss"_qs)}),
                    u"Execute"_qs, false);
            }
    }
    return true;
}

void renderWeb(const QString &dataFolder, QSize size)
{
    g_size = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    AppContext ctx(dataFolder);
    ctx.dmMain.DataModuleCreate();
    {
        TfrmMain w(ctx);
        w.setWindowState(Qt::WindowNoState);
        w.show();
        w.resize(size);
        auto *web = w.findChild<WebPane *>(u"wbMainPage"_qs);
        QSignalSpy loaded(web, &WebPane::loadFinished);
        loaded.wait(30000);
        settle(1500);
        save(&w, u"home-web"_qs);

        w.ShowSection(u"学员信息"_qs);
        w.clickEntry(u"驾校后台"_qs);
        w.schoolLoginPage()->edtSchoolUserName()->setText(u"wende"_qs);
        w.schoolLoginPage()->edtSchoolUserPassword()->setText(u"pass-word-2013"_qs);
        save(&w, u"school-login"_qs);
        w.schoolLoginPage()->btnSchoolLoginClick();
        settle();
        w.schoolManagePage()->btnQueryGradeBClick();
        save(&w, u"school-backend"_qs);

        auto *feedback = new TfrmOpinionFeedback(ctx, *w.remote(), &w);
        feedback->edtTitle()->setText(u"错题本建议"_qs);
        feedback->memContent()->setPlainText(u"希望错题练习能按章节筛选，方便考前复习。"_qs);
        feedback->show();
        save(feedback, u"feedback"_qs);
        feedback->close();

        // The tray menu as it hangs from the header's button (no tray offscreen).
        w.ShowSection(u"首页"_qs);
        settle(300);
        QMenu *menu = w.trayMenu()->pmIcon();
        QToolButton *button = w.trayMenu()->menuButton();
        const QPoint at = button
                              ? button->mapTo(&w, QPoint(button->width() - menu->sizeHint().width(),
                                                         button->height()))
                              : QPoint(w.width() - 200, 30);
        menu->popup(w.mapToGlobal(at));
        settle(200);
        QImage shot = w.grab().toImage();
        QPainter p(&shot);
        p.drawPixmap(at, menu->grab());
        p.end();
        menu->hide();
        const QString path = QDir(g_folder).filePath(u"tray-menu-"_qs + g_size + u".png"_qs);
        shot.save(path);
        g_written << path;
        w.quitProgram();
    }
    ctx.dmMain.DataModuleDestroy();
}

// Runs action on the next modal window that opens (the caller then opens it and waits).
void whenModal(const std::function<void(QWidget *)> &action)
{
    QWidget *before = QApplication::activeModalWidget();
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, before, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == before) return;
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start(20);
}

// The simulation exam over the first 40 questions of chapter 101, as a learner meets it.
void renderSimulation(TfrmMain &w, AppContext &ctx, QSize size)
{
    PracticePage *page = w.practicePage();
    w.practice().CurrentMode = u"仿真考试"_qs;
    page->OpenQuestionSet(u" AND s.ChapterID = 101"_qs, 1);
    auto *sim = new TfrmMockExam(ctx, *w.examRun(), w.keys());
    sim->resize(size);
    sim->show();
    child<QLineEdit>(sim, "edtName")->setText(u"张三"_qs);
    child<QLineEdit>(sim, "edtID")->setText(u"110101200001011232"_qs);
    save(sim, u"simulation-login"_qs);
    auto click = [&](const char *name) {
        QTest::mouseClick(child<QPushButton>(sim, name), Qt::LeftButton);
    };
    click("btnMockExamLogin");
    click("btnA"); // 1: √, right
    click("btnNext");
    click("btnB"); // 2: ×, right
    click("btnNext");
    click("btnA"); // 3: A, wrong
    whenModal([](QWidget *hint) {
        settle();
        save(hint, u"answer-hint"_qs);
        static_cast<QDialog *>(hint)->accept();
    });
    click("btnNext");
    click("btnA"); // 4: A and C ticked
    click("BtnC");
    w.examRun()->tick();
    save(sim, u"simulation-exam"_qs);

    whenModal([](QWidget *dialog) {
        save(dialog, u"hand-in"_qs);
        QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    click("btnRefer");

    whenModal([](QWidget *dialog) {
        save(dialog, u"hand-in-timeup"_qs);
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        save(dialog, u"hand-in-result"_qs);
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    w.examRun()->setSecondsLeft(1);
    w.examRun()->tick();
    QTRY_VERIFY_WITH_TIMEOUT(!sim->examRunning(), 5000);
    sim->goToQuestion(3);
    save(sim, u"simulation-review"_qs);
    sim->close(); // the close question is answered Yes by the recorded boxes
    settle();

    TfrmBigPic big(&w);
    big.showPicture(QPixmap(Packs::questionPicture(1, u"q101_mountain_road"_qs, u"jpg"_qs)));
    big.show();
    save(&big, u"big-picture"_qs);
    big.close();
}

// The learner's profile, the grade book and the upload window, against the server started
// in renderAll().
void renderRecords(TfrmMain &w, AppContext &ctx)
{
    EmpInfoPage::setPhotoChooser({});
    w.ShowSection(u"学员信息"_qs);
    settle(); // the school list
    auto *profile = w.empInfoPage();
    auto choose = [](QComboBox *box, const QString &text) {
        box->setCurrentIndex(box->findText(text));
        Q_EMIT box->activated(box->currentIndex());
    };
    choose(child<QComboBox>(profile, "cbProvince"), u"地区2"_qs);
    choose(child<QComboBox>(profile, "cbCity"), u"城东"_qs);
    choose(child<QComboBox>(profile, "cbSchool"), u"安平驾校"_qs);
    child<QLineEdit>(profile, "edtEmpName")->setText(u"张三"_qs);
    child<QLineEdit>(profile, "edtEmpID")->setText(u"11010519491231002X"_qs);
    child<QComboBox>(profile, "cbEmpSex")->setCurrentIndex(0);
    child<QLineEdit>(profile, "edtEmpMobile")->setText(u"13800138000"_qs);
    child<QLineEdit>(profile, "edtEmpAge")->setText(u"19"_qs);
    QTest::mouseClick(child<QPushButton>(profile, "btnEmpRefer"), Qt::LeftButton);
    save(&w, u"learner-profile"_qs);

    // Sixteen results of the learner and two of another, spread over two weeks.
    const TDriverInfo &d = ctx.DriverInfo;
    const int marks[] = {92, 88, 96, 90, 100, 94, 97, 91, 86, 95, 93, 98, 90, 99, 72, 95};
    Query q;
    ctx.dmMain.LocalQuery(q, u"DELETE FROM EmpGrade WHERE EmpID <> ''"_qs, u"execute"_qs, false);
    for (int i = 0; i < 18; ++i) {
        const bool other = i >= 16;
        FixtureBank::addGrade(ctx.dmMain, other ? u"E7654321"_qs : d.ID,
                              other ? u"李四"_qs : d.Name, i % 5 == 4 ? u"科目四"_qs : u"科目一"_qs,
                              other ? 80 + i : marks[i],
                              QStringLiteral("2026-03-%1 %2:%3:05")
                                  .arg(1 + i, 2, 10, QLatin1Char('0'))
                                  .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                                  .arg(i * 7 % 60, 2, 10, QLatin1Char('0')),
                              900 + i * 97 % 1500);
    }
    w.clickEntry(u"我的成绩"_qs);
    save(&w, u"grade-book"_qs);

    // The application of 科目一: the upload window half way.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&watch] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u"frmReferMarkStatus" && top->isVisible()) {
                watch.stop();
                auto *bar = child<QProgressBar>(top, "pbStatus");
                QObject::connect(bar, &QProgressBar::valueChanged, bar, [bar, top](int v) {
                    if (v != bar->maximum() / 2) return;
                    const QString path =
                        QDir(g_folder).filePath(u"grade-upload-"_qs + g_size + u".png"_qs);
                    top->grab().save(path);
                    g_written << path;
                });
            }
    });
    watch.start();
    MessageBox::queueAnswer(MessageBox::Answer::Yes);
    QTest::mouseClick(child<QPushButton>(w.gradeQueryPage(), "btnApply1"), Qt::LeftButton);
    settle();
}

void render(const QString &dataFolder, QSize size)
{
    g_size = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    AppContext ctx(dataFolder);
    ctx.dmMain.DataModuleCreate();
    {
        TfrmMain w(ctx);
        w.setWindowState(Qt::WindowNoState);
        w.show();
        w.resize(size);
        settle(100);
        save(&w, u"start"_qs); // what the first show opens

        // Bank selection page (section "理论学习").
        w.header()->sectionButton(u"理论学习"_qs)->label()->setFocus();
        QTest::mouseClick(w.header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        save(&w, u"bank-selection"_qs);

        // Sequential practice from the start: a judgement question.
        MessageBox::queueAnswer(MessageBox::Answer::No);
        w.clickEntry(u"顺序练习"_qs);
        PracticePage *page = w.practicePage();
        save(&w, u"judgement"_qs);

        // Answers: right, wrong, right; then the multiple-choice question with A and C ticked.
        child<QCheckBox>(page, "cbToNextSub")->setChecked(false);
        auto click = [&](const char *name) {
            QTest::mouseClick(child<QPushButton>(page, name), Qt::LeftButton);
        };
        click("btnB"); // 1: 对, right
        click("btnNext");
        click("btnB"); // 2: 对, wrong
        click("btnNext");
        save(&w, u"single-choice"_qs);
        click("btnB"); // 3: B, right
        click("btnNext");
        click("btnA");
        click("btnC");
        save(&w, u"multiple-choice"_qs);
        click("btnOK"); // A C: wrong (A C D is right)
        for (int i = 0; i < 12; ++i) {
            click("btnNext");
            click(i % 4 == 1 ? "btnC" : "btnB");
        }
        settle(400);
        save(&w, u"navigator"_qs);

        // The explanation of the first question, with its picture.
        QTest::mouseClick(page->sgSubList()->viewport(), Qt::LeftButton, {},
                          page->sgSubList()->cellRect(1).center());
        click("btnHintResult");
        save(&w, u"explanation"_qs);

        // Question 41: long options; a wrong answer with "答错显示答案" ticked; its
        // explanation picture after moving away and back.
        QTest::mouseClick(page->sgSubList()->viewport(), Qt::LeftButton, {},
                          page->sgSubList()->cellRect(41).center());
        click("btnHintResult");
        click("btnA");
        click("btnB");
        save(&w, u"multiple-choice-long"_qs);
        auto *showAnswer = child<QCheckBox>(page, "cbShowAnswerOnWrong");
        showAnswer->setChecked(true);
        click("btnOK"); // A B: wrong (A B C is right)
        save(&w, u"wrong-with-answer"_qs);
        showAnswer->setChecked(false);
        click("btnLast");
        click("btnNext");
        click("btnHintResult");
        save(&w, u"explanation-picture"_qs);
        // Question 17 answered: the next run resumes at 18, a single choice.
        QTest::mouseClick(page->sgSubList()->viewport(), Qt::LeftButton, {},
                          page->sgSubList()->cellRect(17).center());
        click("btnB");

        // Key settings page with the defaults chosen.
        w.clickEntry(u"键盘设置"_qs);
        QTest::mouseClick(child<QPushButton>(w.keyboardSetPage(), "btnKeyRecover"), Qt::LeftButton);
        save(&w, u"key-settings"_qs);

        // A mock exam: running with two answers, then handed in (result and review).
        ctx.writeDriverInfo(u"ID"_qs, u"110101200001011234"_qs);
        ctx.writeDriverInfo(u"Name"_qs, u"张三"_qs);
        MessageBox::setRecording(true); // drops answers queued for questions not asked
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        w.clickEntry(u"模拟考试"_qs);
        click("btnB");
        click("btnNext");
        click("btnC");
        w.mockExam()->Timer1Timer();
        save(&w, u"mock-exam"_qs);
        w.mockExam()->showResult = [&](TfrmExamResult &result) {
            result.show();
            save(&result, u"exam-result"_qs);
            result.close();
        };
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        click("btnRepeatExam");
        save(&w, u"exam-review"_qs);

        // The study pages: progress with a few earlier exams, today's review (a day later,
        // when the wrong answers are due), a search, the favourites.
        const int marks[] = {78, 84, 88, 91, 86, 95};
        for (int i = 0; i < 6; ++i)
            StudyLog::recordExam(ctx.dmMain, 1, u"模拟考试"_qs, marks[i], 1500 + 60 * i,
                                 QDateTime::currentDateTime().addDays(2 * i - 13));
        MessageBox::setRecording(true);
        w.clickEntry(u"学习统计"_qs);
        save(&w, u"progress"_qs);
        Clock::setFixed(QDateTime::currentDateTime().addDays(1));
        w.clickEntry(u"今日复习"_qs);
        save(&w, u"review-due"_qs);
        Clock::setFixed({});
        w.clickEntry(u"学习统计"_qs);
        child<QLineEdit>(&w, "edtQuickSearch")->setText(u"驾驶人"_qs);
        QTest::mouseClick(child<QPushButton>(&w, "btnQuickSearch"), Qt::LeftButton);
        save(&w, u"search"_qs);
        Favourites::add(ctx.dmMain, 1010003);
        Favourites::add(ctx.dmMain, 1010004);
        w.clickEntry(u"我的收藏"_qs);
        click("btnNext"); // the multiple-choice one: the widest row of buttons
        save(&w, u"favourites"_qs);
        w.clickEntry(u"题库选择"_qs);

        // Chapter and special practice, the driving class.
        w.clickEntry(u"章节练习"_qs);
        save(&w, u"chapter-list"_qs);
        w.clickEntry(u"强化练习"_qs);
        if (auto *item = w.findChild<QRadioButton *>(u"rgSubHardEasy_0"_qs)) item->setChecked(true);
        save(&w, u"special-practice"_qs);
        w.ShowSection(u"驾考课堂"_qs);
        save(&w, u"class-rules"_qs);
        w.clickEntry(u"交通标志"_qs);
        save(&w, u"class-sign-lists"_qs);
        w.learningPages()->openMaterialList(1);
        save(&w, u"class-signs"_qs);
        w.learningPages()->openMaterialList(2);
        save(&w, u"class-prohibitions"_qs);
        w.learningPages()->openMaterialList(8);
        save(&w, u"class-markings"_qs);
        w.clickEntry(u"交警手势"_qs);
        save(&w, u"class-gestures"_qs);
        w.clickEntry(u"事故图解"_qs);
        save(&w, u"class-accidents"_qs);
        w.clickEntry(u"交通法规"_qs);
        w.learningPages()->openMaterialList(35); // as a click on its row does
        save(&w, u"class-text"_qs);
        w.clickEntry(u"仪表图解"_qs);
        save(&w, u"class-dashboard"_qs);

        renderSimulation(w, ctx, size);
        renderRecords(w, ctx);

        if (size.width() == 1020) {
            auto *dialog = new TfrmKeyboardSet(ctx, w.keys(), &w);
            dialog->show();
            settle(100);
            dialog->rows()->recover();
            save(dialog, u"key-settings-dialog"_qs);
            dialog->close();
            auto *transfer = new StudyTransferDialog(ctx, &w);
            transfer->show();
            settle(100);
            save(transfer, u"record-transfer"_qs);
            transfer->close();
        }
        w.quitProgram();
    }
    {
        // The next run resumes the sequential practice: the first frame after "是".
        TfrmMain w(ctx);
        w.setWindowState(Qt::WindowNoState);
        w.show();
        w.resize(size);
        settle(100);
        QTest::mouseClick(w.header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        settle();
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        MessageBox::setQuestionHook([&](const QString &) { saveNow(&w, u"resume-asked"_qs); });
        w.clickEntry(u"顺序练习"_qs);
        MessageBox::setQuestionHook(nullptr);
        saveNow(&w, u"resumed"_qs);
        w.quitProgram();
    }
    ctx.dmMain.DataModuleDestroy();
}

// One question of the database in the practice page, in a bank that holds its chapter, with
// its answer and explanation shown.
bool renderQuestion(const QString &dataFolder, int id)
{
    AppContext ctx(dataFolder);
    if (!ctx.dmMain.DataModuleCreate()) return false;
    Query row;
    if (!ctx.dmMain.LocalQuery(
            row,
            u"SELECT e.SubjectID, e.CarTypeSubID, e.AreaSubID FROM Sub s JOIN ExamInfo e "
            "ON e.ChapterID = s.ChapterID WHERE s.SubID = ? ORDER BY e.CarTypeSubID DESC LIMIT 1"_qs,
            u"open"_qs, false, {id}) ||
        row.eof()) {
        std::fprintf(stderr, "question %d is in no bank of the database\n", id);
        return false;
    }
    ctx.writeDriverInfo(u"SubSubID"_qs, row.asInt(u"SubjectID"_qs));
    ctx.writeDriverInfo(u"SubCarTypeID"_qs, std::max(1, row.asInt(u"CarTypeSubID"_qs)));
    ctx.writeDriverInfo(u"SubAreaID"_qs, std::max(1, row.asInt(u"AreaSubID"_qs)));
    for (QSize size : {QSize(1020, 760), QSize(1920, 1080)}) {
        g_size = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        TfrmMain w(ctx);
        w.setWindowState(Qt::WindowNoState);
        w.show();
        w.resize(size);
        settle(100);
        PracticePage *page = w.practicePage();
        w.showPage(page);
        w.practice().CurrentMode = u"顺序练习"_qs;
        page->SetModeLayout(w.practice().CurrentMode);
        if (!page->OpenQuestionSet(QStringLiteral(" AND s.SubID = %1").arg(id), 1)) return false;
        QTest::mouseClick(child<QPushButton>(page, "btnHintResult"), Qt::LeftButton);
        save(&w, QStringLiteral("question-%1").arg(id));
        w.quitProgram();
    }
    return true;
}

// Every screen over the database in dataFolder, against a server with a few schools for the
// learner's pages; with the built-in bank, the web screens as well, over the same server.
bool renderAll(const QString &dataFolder, bool builtInBank)
{
    HubFixture hub;
    if (!hub.start()) {
        std::fprintf(stderr, "cannot start wendrilhub\n");
        return false;
    }
    QImage logo(180, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(22, 92, 163));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRect(4, 8, 64, 64), 14, 14);
        p.setPen(Qt::white);
        p.setFont(UiFonts::songti(34, true));
        p.drawText(QRect(4, 8, 64, 64), Qt::AlignCenter, u"安"_qs);
        p.setPen(QColor(22, 92, 163));
        p.setFont(UiFonts::songti(24, true));
        p.drawText(QRect(74, 8, 106, 64), Qt::AlignCenter, u"安平驾校"_qs);
    }
    const QString logoFile = hub.folder() + u"/anping.png"_qs;
    logo.save(logoFile);
    for (const auto &[name, area, city] : {std::tuple{u"安平驾校"_qs, u"2"_qs, u"城东"_qs},
                                           {u"东港驾校"_qs, u"2"_qs, u"城东"_qs},
                                           {u"青禾驾校"_qs, u"2"_qs, u"城西"_qs},
                                           {u"北辰驾校"_qs, u"3"_qs, u"城北"_qs}}) {
        QStringList school{u"add-school"_qs, u"--name"_qs, name, u"--area"_qs, area,
                           u"--city"_qs,     city};
        if (name == u"安平驾校") school += {u"--logo"_qs, logoFile};
        hub.admin(school);
    }
    hub.writeInstall(dataFolder);
    QDir(dataFolder).mkpath(u"EmpPic"_qs);
    QFile::copy(QCoreApplication::applicationDirPath() + u"/EmpPic/DefaultEmpPic.jpg"_qs,
                QDir(dataFolder).filePath(u"EmpPic/DefaultEmpPic.jpg"_qs));
    for (QSize size : {QSize(1020, 760), QSize(1920, 1080)})
        render(dataFolder, size);
    if (builtInBank) {
        PageServer pages(homePage());
        if (startServer(&hub, &pages, dataFolder))
            for (QSize size : {QSize(1020, 760), QSize(1920, 1080)})
                renderWeb(dataFolder, size);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setFont(UiFonts::songti(14)); // as the program does at start
    MessageBox::setRecording(true);
    QuestionTools::setSpeakerFactory([] { return std::make_unique<SilentVoice>(); });
    QStringList args = app.arguments().mid(1);
    if (args.contains(u"--help"_qs) || args.contains(u"-h"_qs)) {
        std::printf(
            "usage: render_screens [--db FILE [--question ID]] [folder]\n"
            "Draws the screens offscreen at 1020x760 and 1920x1080 as NAME-WxH.png into folder\n"
            "(default: the build folder's screens). Screens: start, bank-selection, judgement,\n"
            "single-choice, multiple-choice, navigator, explanation, multiple-choice-long,\n"
            "wrong-with-answer, explanation-picture, key-settings, mock-exam, exam-result,\n"
            "exam-review, progress, review-due, search, favourites, chapter-list,\n"
            "special-practice, class-rules, class-sign-lists, class-signs, class-prohibitions,\n"
            "class-markings, class-gestures, class-accidents, class-text, class-dashboard,\n"
            "simulation-login, simulation-exam, answer-hint, hand-in, hand-in-timeup,\n"
            "hand-in-result, simulation-review, big-picture, learner-profile, grade-book,\n"
            "grade-upload, resume-asked, resumed; at 1020x760 only also key-settings-dialog and\n"
            "record-transfer; without --db also home-web, school-login, school-backend,\n"
            "feedback and tray-menu.\n"
            "  --db FILE       draw over a copy of that database instead of the built-in bank\n"
            "  --question ID   with --db: only that question, answer shown "
            "(question-ID-WxH.png)\n");
        return 0;
    }
    auto option = [&](const QString &name) {
        const qsizetype i = args.indexOf(name);
        if (i < 0 || i + 1 >= args.size()) return QString();
        const QString value = args.at(i + 1);
        args.remove(i, 2);
        return value;
    };
    const QString db = option(u"--db"_qs);
    const QString question = option(u"--question"_qs);
    g_folder = !args.isEmpty() ? args.first() : QStringLiteral(WENDRIL_SCREENS_DIR);
    QDir().mkpath(g_folder);
    QTemporaryDir data;
    QString errors;
    // A copy, so that drawing the screens changes nothing in the given database.
    if (!db.isEmpty() && !QFile::copy(db, data.filePath(TdmMain::DatabaseFileName))) {
        std::fprintf(stderr, "%s cannot be read\n", qPrintable(db));
        return 1;
    }
    QFile::setPermissions(data.filePath(TdmMain::DatabaseFileName),
                          QFile::ReadOwner | QFile::WriteOwner);
    if (!question.isEmpty()) {
        if (db.isEmpty() || !renderQuestion(data.path(), question.toInt())) return 1;
    } else if (db.isEmpty() && (!FixtureBank::build(data.path(), realisticChapter, &errors) ||
                                !FixtureBank::addCatalogue(data.path(), &errors))) {
        std::fprintf(stderr, "bank: %s\n", qPrintable(errors));
        return 1;
    } else if (!renderAll(data.path(), db.isEmpty())) {
        return 1;
    }
    for (const QString &p : g_written)
        std::printf("%s\n", qPrintable(p));
    return 0;
}
