#include "common/MainWindow.h"
#include "core/Codec.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "exams/ExamRun.h"
#include "exams/TfrmAswerHint.h"
#include "exams/TfrmBigPic.h"
#include "exams/TfrmConfirmRefer.h"
#include "exams/TfrmMockExam.h"
#include "practice/KeyMap.h"
#include "shell/HeaderPanel.h"
#include "shell/SectionButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

// The fixture's car bank, region 1: "科目一" papers of 12 questions (judgement questions
// first), "科目四" papers of 6, or 7 with a multiple-choice question where a test asks for one.
namespace {

const QString LearnerID = u"110101200001011232"_qs; // a valid check digit

// Runs action on the next modal window that opens; the caller then opens it and waits.
void whenModal(const std::function<void(QDialog *)> &action)
{
    QWidget *before = QApplication::activeModalWidget();
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, before, action] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal || modal == before) return;
        poll->stop();
        poll->deleteLater();
        action(modal);
        // A failed check inside the action leaves no window waiting.
        if (modal->isVisible()) modal->done(QDialog::Rejected);
    });
    poll->start(5);
}

template <class T> T *child(QWidget *w, const QString &name)
{
    return w->findChild<T *>(name);
}

void clickButton(QWidget *w, const QString &name)
{
    auto *b = child<QPushButton>(w, name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// A multiple-choice question of chapter 310 in every "科目四" paper.
void withMultipleChoice(FixtureBank::Files &f)
{
    QJsonArray rows = f.quotas[u"examInfo"_qs].toArray();
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject r = rows.at(i).toObject();
        if (r[u"chapter"_qs].toInt() == 310) r[u"multi"_qs] = 1;
        rows[i] = r;
    }
    f.quotas[u"examInfo"_qs] = rows;
    QJsonObject sizes = f.quotas[u"paperSize"_qs].toObject();
    sizes[u"3"_qs] = 7;
    f.quotas[u"paperSize"_qs] = sizes;
}

struct Sim
{
    MainWindow m;

    explicit Sim(int subject = 1, const std::function<void(FixtureBank::Files &)> &change = {})
        : m(change)
    {
        IniFile ini(m.settingsPath());
        ini.writeString(u"DriverInfo"_qs, u"ID"_qs, LearnerID);
        ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        ini.writeInteger(u"DriverInfo"_qs, u"SubSubID"_qs, subject);
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        MessageBox::takeShown();
    }
    ExamRun &run() const { return *m.w->examRun(); }
    PracticeSession &session() const { return m.w->practice(); }
    TfrmMockExam *window() const { return TfrmMockExam::instance(); }

    TfrmMockExam *open()
    {
        m.clickMenu(u"仿真考试"_qs);
        m.click(u"btnStartMockExam"_qs);
        return window();
    }
    TfrmMockExam *login()
    {
        if (!open()) return nullptr;
        clickButton(window(), u"btnMockExamLogin"_qs);
        return window();
    }
    QPushButton *button(const QString &name) const { return child<QPushButton>(window(), name); }
    QLabel *label(const QString &name) const { return child<QLabel>(window(), name); }
    QString right(int n) const { return Codec::CodeToStr(session().SubList.at(n).SubAnswer); }
    // The button that answers question n right or wrong (judgement: btnA √, btnB ×).
    QString answerButton(int n, bool correct) const
    {
        const QString r = right(n);
        if (r == u"对" || r == u"错") return (r == u"对") == correct ? u"btnA"_qs : u"btnB"_qs;
        const QString letter = correct ? r : (r == u"A" ? u"B"_qs : u"A"_qs);
        return letter == u"C" ? u"BtnC"_qs : u"btn"_qs + letter;
    }
    // Question n answered wrong without the window (the learner's earlier answers).
    void answerWrongAside(int n)
    {
        const QString r = right(n);
        session().judgeAt(n,
                          r == u"对"   ? u"错"_qs
                          : r == u"错" ? u"对"_qs
                          : r == u"A"  ? u"B"_qs
                                       : u"A"_qs,
                          false);
    }
    QString background(int n) const
    {
        return window()->listLabel(n)->palette().color(QPalette::Window).name();
    }
    int count(const QString &table) const
    {
        Query q;
        m.ctx->dmMain.LocalQuery(q, u"SELECT count(*) FROM "_qs + table, u"open"_qs, true);
        return q.value(0).toInt();
    }
    QSet<qint32> paperIds() const
    {
        QSet<qint32> ids;
        for (int i = 1; i <= session().count(); ++i)
            ids.insert(session().SubList.at(i).SubID);
        return ids;
    }
    void closeWindow(QPointer<TfrmMockExam> &w)
    {
        w->close();
        QTRY_VERIFY(!w);
    }
};

const QString SkyBlue = u"#a6caf0"_qs;
const QString MoneyGreen = u"#c0dcc0"_qs;
const QString Red = u"#ff3c3c"_qs;
const QString White = u"#ffffff"_qs;

} // namespace

class TestSimulation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        MessageBox::setRecording(true);
        MessageBox::takeShown();
        Random::seed(5);
    }
    void cleanup()
    {
        // A failed test leaves no window behind for the next one.
        delete TfrmMockExam::instance();
    }

    void entryPageDescribesTheExam_data()
    {
        QTest::addColumn<int>("subject");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("caption");
        QTest::newRow("科目一") << 1 << u"100题（按公安部规定比例随机抽取）"_qs << u"45分钟"_qs
                                << u"驾驶员科目一考试"_qs;
        QTest::newRow("科目四") << 3 << u"50题（按公安部规定比例随机抽取）"_qs << u"30分钟"_qs
                                << u"驾驶员科目四考试"_qs;
    }
    void entryPageDescribesTheExam()
    {
        QFETCH(int, subject);
        Sim s(subject);
        s.m.clickMenu(u"仿真考试"_qs);
        QCOMPARE(s.m.currentPage(), u"tsMockExam"_qs);
        QCOMPARE(s.session().CurrentMode, u"仿真考试"_qs);
        QCOMPARE(s.m.text(u"lblMockExamCarType1"_qs), u"小车类(C1/C2/C3/C4/C5)"_qs);
        QTEST(s.m.text(u"lblMockExamCount1"_qs), "count");
        QTEST(s.m.text(u"lblMockExamTime1"_qs), "time");
        QVERIFY(!s.m.find<QLabel>(u"imgMockExam1"_qs)->pixmap().isNull());
        QVERIFY(!s.m.find<QLabel>(u"imgMockExam2"_qs)->pixmap().isNull());

        // The window replaces the main window, on its sign-in page.
        QPointer<TfrmMockExam> w = s.open();
        QVERIFY(w && w->isVisible());
        QVERIFY(!s.m.w->isVisible());
        QTEST(w->windowTitle(), "caption");
        QVERIFY(child<QWidget>(w, u"pnlMockExamLogin"_qs)->isVisible());
        QVERIFY(!child<QWidget>(w, u"pnlMockExam"_qs)->isVisible());
        QCOMPARE(child<QLineEdit>(w, u"edtID"_qs)->text(), LearnerID);
        QCOMPARE(child<QLineEdit>(w, u"edtName"_qs)->text(), u"张三"_qs);
        QCOMPARE(w->listSize(), subject == 1 ? 100 : 50);
        QVERIFY(!s.run().isRunning());
        s.closeWindow(w);
        QVERIFY(s.m.w->isVisible());
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning"); // empty: signed in
        QTest::newRow("blank number")
            << u"   "_qs << u"张三"_qs << u"身份证号和考生姓名不能为空！"_qs;
        QTest::newRow("blank name") << LearnerID << u"  "_qs << u"身份证号和考生姓名不能为空！"_qs;
        QTest::newRow("wrong check digit") << u"110101200001011234"_qs << u"张三"_qs
                                           << u"身份证号码的校验位不正确，请核对后再提交！"_qs;
        QTest::newRow("spaces around the name") << u" "_qs + LearnerID << u" 李四 "_qs << QString();
    }
    void signIn()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, warning);
        Sim s;
        TfrmMockExam *w = s.open();
        child<QLineEdit>(w, u"edtID"_qs)->setText(id);
        child<QLineEdit>(w, u"edtName"_qs)->setText(name);
        MessageBox::takeShown();
        clickButton(w, u"btnMockExamLogin"_qs);
        if (!warning.isEmpty()) {
            QCOMPARE(MessageBox::takeShownTexts(), QStringList{warning});
            QVERIFY(child<QWidget>(w, u"pnlMockExamLogin"_qs)->isVisible());
            QVERIFY(!s.run().isRunning());
            QCOMPARE(s.count(u"FinishedSub"_qs), 0);
            return;
        }
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
        QCOMPARE(s.m.ctx->DriverInfo.Name, u"李四"_qs); // stored trimmed
        QCOMPARE(IniFile(s.m.settingsPath()).readString(u"DriverInfo"_qs, u"ID"_qs), LearnerID);
        QCOMPARE(s.label(u"lblName"_qs)->text(), name); // shown as typed
        QCOMPARE(s.label(u"lblCarType"_qs)->text(), u"C1"_qs);
        QVERIFY(child<QWidget>(w, u"pnlMockExam"_qs)->isVisible());
        QVERIFY(w->examRunning() && s.run().isRunning());
        QCOMPARE(s.label(u"lblTime"_qs)->text(), u"45:00"_qs);
        QCOMPARE(s.session().CurrentIndex, 1);
        QCOMPARE(s.background(1), SkyBlue);
        // Every question of the short paper is recorded once; the numbers past it are hidden.
        QCOMPARE(s.count(u"FinishedSub"_qs), s.session().count());
        QVERIFY(w->listLabel(s.session().count())->isVisible());
        QVERIFY(!w->listLabel(s.session().count() + 1)->isVisible());
        s.run().tick();
        QCOMPARE(s.label(u"lblTime"_qs)->text(), u"44:59"_qs);
    }

    void answersAreJudgedWhenTheQuestionIsLeft()
    {
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        QVERIFY(w);
        // Question 1, a judgement question, right: green on leaving, no window.
        QCOMPARE(s.button(u"btnA"_qs)->text(), u"√"_qs);
        QVERIFY(s.button(u"BtnC"_qs)->isHidden());
        QCOMPARE(s.label(u"lblMsg"_qs)->text(), u"判断题，请判断对错！"_qs);
        clickButton(w, s.answerButton(1, true));
        QVERIFY(s.label(u"SubListLbl1"_qs)->text().startsWith(u"1\n"_qs));
        clickButton(w, u"btnNext"_qs);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(s.background(1), MoneyGreen);
        QCOMPARE(s.background(2), SkyBlue);

        // Question 2 wrong: the correct-answer window once, over this window, on leaving.
        clickButton(w, s.answerButton(2, false));
        QVERIFY(!QApplication::activeModalWidget()); // the answer may still change
        int hints = 0;
        QString shown;
        whenModal([&](QDialog *d) {
            ++hints;
            QCOMPARE(d->objectName(), u"frmAswerHint"_qs);
            QCOMPARE(d->parentWidget(), w.data());
            const QPoint off = d->geometry().center() - w->geometry().center();
            QVERIFY2(qAbs(off.x()) <= 20 && qAbs(off.y()) <= 20, "centred on the exam window");
            shown = child<QLabel>(d, u"lblAnswer"_qs)->text();
            auto *hint = static_cast<TfrmAswerHint *>(d);
            for (int i = 0; i < 5; ++i)
                hint->tmr1Timer();
            clickButton(d, u"btnContinue"_qs);
        });
        clickButton(w, u"btnNext"_qs);
        QCOMPARE(hints, 1);
        QCOMPARE(shown, u"正确答案："_qs + s.right(2));
        QCOMPARE(s.background(2), Red);
        QVERIFY(s.session().SubList.at(2).WrongMark); // in the wrong-question book

        // Back on question 2: locked, with the right answer; leaving it shows nothing again.
        clickButton(w, u"btnLast"_qs);
        QVERIFY(!s.button(u"btnA"_qs)->isEnabled());
        QCOMPARE(s.label(u"lblMsg"_qs)->text(), u"正确答案："_qs + s.right(2));
        s.window()->goToQuestion(5);
        QCOMPARE(hints, 1);
        QCOMPARE(s.background(2), Red);
        QCOMPARE(s.background(5), SkyBlue);
        QCOMPARE(s.count(u"EmpGrade"_qs), 0);
    }

    void earlyFailFormComesOnceAtTheLimit_data()
    {
        QTest::addColumn<int>("subject");
        QTest::addColumn<int>("limit");
        QTest::newRow("科目一 at 11") << 1 << 11;
        QTest::newRow("科目四 at 6") << 3 << 6;
    }
    // The form comes when the answer that reaches the limit is left, before the next
    // question shows; at the click the learner learns nothing and may still change it.
    void earlyFailFormComesOnceAtTheLimit()
    {
        QFETCH(int, subject);
        QFETCH(int, limit);
        Sim s(subject);
        QPointer<TfrmMockExam> w = s.login();
        QVERIFY(s.session().count() >= limit);
        for (int n = 2; n <= limit - 1; ++n)
            s.answerWrongAside(n);
        // Every modal window: its name and the question on screen when it opened; each is
        // continued ("继续考试").
        QStringList seen;
        QString text;
        bool canContinue = false;
        QPointer<QWidget> last;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || d == last) return;
            last = d;
            seen << d->objectName() + u' ' + QString::number(s.session().CurrentIndex);
            if (auto *hint = qobject_cast<TfrmAswerHint *>(d)) {
                for (int i = 0; i < 5; ++i)
                    hint->tmr1Timer();
                clickButton(d, u"btnContinue"_qs);
                return;
            }
            text = child<QLabel>(d, u"lbl3"_qs)->text();
            canContinue = child<QPushButton>(d, u"btnCancel"_qs)->isEnabled();
            clickButton(d, u"btnCancel"_qs);
        });
        poll.start(5);
        // One short of the limit: the correct-answer window, no form.
        clickButton(w, s.answerButton(1, false));
        w->goToQuestion(limit);
        QCOMPARE(seen, QStringList{u"frmAswerHint %1"_qs.arg(limit)});
        QVERIFY(!w->failWarningShown());
        // The answer that reaches the limit: nothing at the click, also when it changes.
        seen.clear();
        clickButton(w, s.answerButton(limit, false));
        clickButton(w, s.answerButton(limit, true));
        clickButton(w, s.answerButton(limit, false));
        QTest::qWait(20);
        QVERIFY(seen.isEmpty());
        QVERIFY(!w->failWarningShown());
        // Leaving it: the form over the question left, then the next question and the
        // correct-answer window.
        clickButton(w, u"btnLast"_qs);
        QCOMPARE(seen, (QStringList{u"frmConfirmRefer %1"_qs.arg(limit),
                                    u"frmAswerHint %1"_qs.arg(limit - 1)}));
        QVERIFY(w->failWarningShown());
        QCOMPARE(text, u"你考试已不及格！\n1：点击【确认交卷】，将提交考试成绩，结束考试！\n"
                       "2：点击【继续考试】，将关闭本窗口，继续考试！"_qs);
        QVERIFY(canContinue);
        QVERIFY(s.run().isRunning() && s.run().timer()->isActive());
        QCOMPARE(s.count(u"EmpGrade"_qs), 0);
        // Not again for this paper.
        if (s.session().count() > limit) {
            seen.clear();
            w->goToQuestion(limit + 1);
            clickButton(w, s.answerButton(limit + 1, false));
            w->goToQuestion(1);
            QCOMPARE(seen, QStringList{u"frmAswerHint 1"_qs});
        }
    }

    void handInAndReview()
    {
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        clickButton(w, s.answerButton(1, true));
        // The normal form counts the unanswered questions; "继续考试" goes on.
        QString text;
        whenModal([&](QDialog *d) {
            QCOMPARE(d->parentWidget(), w.data());
            QCOMPARE(d->windowTitle(), u"提示"_qs);
            QCOMPARE(d->size(), QSize(470, 470));
            text = child<QLabel>(d, u"lbl3"_qs)->text();
            clickButton(d, u"btnCancel"_qs);
        });
        clickButton(w, u"btnRefer"_qs);
        QCOMPARE(text, u"还有11题未答。\n1：点击【确认交卷】，将提交考试成绩，结束考试！\n"
                       "2：点击【继续考试】，将关闭本窗口，继续考试！"_qs);
        QVERIFY(s.run().isRunning());

        // "确认交卷" grades once and shows the result; "查看错题" opens the review.
        QString result;
        whenModal([&](QDialog *d) {
            clickButton(d, u"btnOK"_qs);
            result = child<QLabel>(d, u"lbl3"_qs)->text();
            QCOMPARE(child<QPushButton>(d, u"btnCancel"_qs)->text(), u"关 闭"_qs);
            clickButton(d, u"btnOK"_qs); // "查看错题"
        });
        clickButton(w, u"btnRefer"_qs);
        QCOMPARE(result, u"很遗憾，您本次考试得1分，不及格！祝你下次考试成功！"_qs);
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
        QVERIFY(!w->examRunning());
        QVERIFY(!s.run().timer()->isActive());
        QCOMPARE(s.button(u"btnRefer"_qs)->text(), u"重考"_qs);
        QVERIFY(!s.button(u"btnA"_qs)->isEnabled());
        QCOMPARE(s.background(1), SkyBlue);
        QCOMPARE(s.background(2), Red); // unanswered counts as wrong
        s.window()->goToQuestion(2);
        QCOMPARE(s.background(1), White);
        QCOMPARE(s.label(u"lblMsg"_qs)->text(), u"正确答案："_qs + s.right(2));

        // The re-take: a paper of questions no simulation has used, without signing in.
        const QSet<qint32> first = s.paperIds();
        clickButton(w, u"btnRefer"_qs);
        QVERIFY(w->examRunning() && s.run().isRunning());
        QCOMPARE(s.button(u"btnRefer"_qs)->text(), u"交卷"_qs);
        QCOMPARE(s.label(u"lblTime"_qs)->text(), u"45:00"_qs);
        QVERIFY(s.session().count() > 0);
        QVERIFY(!first.intersects(s.paperIds()));
        QCOMPARE(s.count(u"FinishedSub"_qs), first.size() + s.session().count());
        QCOMPARE(s.background(2), White);
        QCOMPARE(s.label(u"SubListLbl1"_qs)->text(), u"1"_qs);
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
    }

    void timeUpDuringTheAnswerWindowGradesOnce()
    {
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        clickButton(w, s.answerButton(1, false));
        s.run().setSecondsLeft(1);
        QStringList seen;
        whenModal([&](QDialog *hint) {
            seen << hint->objectName();
            // The last second runs out while the window waits; the time-up form follows it.
            whenModal([&](QDialog *d) {
                seen << d->objectName();
                QVERIFY(!child<QPushButton>(d, u"btnCancel"_qs)->isEnabled());
                QCOMPARE(s.count(u"EmpGrade"_qs), 1);
                QTest::keyClick(d, Qt::Key_Escape); // the time-up form cannot be escaped
                QVERIFY(d->isVisible());
                clickButton(d, u"btnOK"_qs);
                seen << child<QLabel>(d, u"lbl3"_qs)->text();
                clickButton(d, u"btnOK"_qs);
            });
            s.run().tick();
        });
        clickButton(w, u"btnNext"_qs);
        QTRY_VERIFY(!w->examRunning());
        QCOMPARE(seen, (QStringList{u"frmAswerHint"_qs, u"frmConfirmRefer"_qs,
                                    u"很遗憾，您本次考试得0分，不及格！祝你下次考试成功！"_qs}));
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
        Query g;
        s.m.ctx->dmMain.LocalQuery(g, u"SELECT UseTime FROM EmpGrade"_qs, u"open"_qs, true);
        QCOMPARE(g.value(0).toInt(), 2699);
        s.run().tick();
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
    }

    void timeUpDuringTheHandInDialogGradesOnce()
    {
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        for (int n = 1; n <= s.session().count(); ++n)
            s.session().judgeAt(n, s.right(n), false);
        s.run().setSecondsLeft(1);
        bool lockedAfter = false;
        whenModal([&](QDialog *d) {
            QVERIFY(child<QPushButton>(d, u"btnCancel"_qs)->isEnabled());
            s.run().tick(); // time-up while the learner thinks
            lockedAfter = !child<QPushButton>(d, u"btnCancel"_qs)->isEnabled();
            QCOMPARE(s.count(u"EmpGrade"_qs), 1);
            clickButton(d, u"btnOK"_qs);
            QCOMPARE(child<QLabel>(d, u"lbl3"_qs)->text(),
                     u"很遗憾，您本次考试得12分，不及格！祝你下次考试成功！"_qs);
            clickButton(d, u"btnCancel"_qs); // "关 闭": out of the exam, no question
        });
        clickButton(w, u"btnRefer"_qs);
        QVERIFY(lockedAfter);
        QTRY_VERIFY(!w);
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
        QVERIFY(s.m.w->isVisible());
        QVERIFY(!s.run().timer()->isActive());
    }

    void closingAsksAndStoresNothing()
    {
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        clickButton(w, s.answerButton(1, true));
        const QSet<qint32> first = s.paperIds();
        MessageBox::queueAnswer(MessageBox::Answer::No);
        w->close();
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{TfrmMockExam::CloseQuestion});
        QVERIFY(w && w->isVisible() && s.run().isRunning());
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        s.closeWindow(w);
        QCOMPARE(s.count(u"EmpGrade"_qs), 0);
        QVERIFY(!s.run().isRunning() && !s.run().timer()->isActive());
        QVERIFY(s.m.w->isVisible());
        // The next simulation draws none of the questions of the first one.
        QVERIFY(s.login());
        QVERIFY(s.session().count() > 0);
        QVERIFY(!first.intersects(s.paperIds()));
    }

    void anEmptyPaperOpensNoWindow()
    {
        Sim s;
        Query q;
        QVERIFY(s.m.ctx->dmMain.LocalQuery(q, u"DELETE FROM Sub"_qs, u"execute"_qs, true));
        QVERIFY(!s.open());
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"没有相关试题，请重新选择！"_qs});
        QVERIFY(s.m.w->isVisible());
        QVERIFY(!s.run().isRunning());
    }

    // The tray's dialogs are no windows of the exam: time-up leaves them with what was typed
    // or chosen there, and the time-up form opens above them, over the exam window.
    void timeUpSparesOtherDialogs_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("键盘设置") << u"键盘设置(&K)"_qs;
        QTest::newRow("意见反馈") << u"意见反馈(&O)"_qs;
    }
    void timeUpSparesOtherDialogs()
    {
        QFETCH(QString, item);
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        s.m.w->miShowMainFormClick(item);
        QPointer<QDialog> other = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(other);
        auto *edit = other->findChild<QLineEdit *>();
        auto *combo = other->findChild<QComboBox *>();
        QVERIFY(edit || combo);
        if (edit) QTest::keyClicks(edit, u"brakes 2"_qs);
        const int chosen = combo ? (combo->currentIndex() + 1) % combo->count() : -1;
        if (combo) combo->setCurrentIndex(chosen);
        s.run().setSecondsLeft(1);
        QString form;
        QWidget *parent = nullptr;
        bool otherOpen = false;
        whenModal([&](QDialog *d) {
            form = d->objectName();
            parent = d->parentWidget();
            otherOpen = other && other->isVisible();
            clickButton(d, u"btnOK"_qs); // "确认交卷"
            clickButton(d, u"btnOK"_qs); // "查看错题"
        });
        s.run().tick();
        QTRY_VERIFY(!form.isEmpty());
        QCOMPARE(form, u"frmConfirmRefer"_qs);
        QCOMPARE(parent, w.data());
        QVERIFY(otherOpen);
        QVERIFY(other && other->isVisible());
        if (edit) QCOMPARE(edit->text(), u"brakes 2"_qs);
        if (combo) QCOMPARE(combo->currentIndex(), chosen);
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
        QVERIFY(!w->examRunning());
        other->close();
    }

    void aRetakeWithoutQuestionsSaysSoOverTheExamWindow()
    {
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        whenModal([&](QDialog *d) {
            clickButton(d, u"btnOK"_qs); // "确认交卷"
            clickButton(d, u"btnOK"_qs); // "查看错题"
        });
        clickButton(w, u"btnRefer"_qs);
        QCOMPARE(s.button(u"btnRefer"_qs)->text(), u"重考"_qs);
        Query q;
        QVERIFY(s.m.ctx->dmMain.LocalQuery(q, u"DELETE FROM Sub"_qs, u"execute"_qs, true));
        MessageBox::takeShown();
        clickButton(w, u"btnRefer"_qs);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, u"没有相关试题，请重新选择！"_qs);
        QCOMPARE(shown.at(0).owner, static_cast<const QObject *>(w.data()));
        QVERIFY(!w->examRunning());
        QVERIFY(s.session().count() > 0); // the old paper stays for its review
    }

    void timeUpWhileTheCloseQuestionIsOpenGradesOnce()
    {
        Sim s;
        QPointer<TfrmMockExam> w = s.login();
        s.run().setSecondsLeft(1);
        // The clock runs out while "是否要退出模拟考试！" waits; the learner stays.
        MessageBox::setQuestionHook([&](const QString &text) {
            if (text == TfrmMockExam::CloseQuestion) s.run().tick();
        });
        MessageBox::queueAnswer(MessageBox::Answer::No);
        QString form;
        whenModal([&](QDialog *d) {
            form =
                child<QPushButton>(d, u"btnCancel"_qs)->isEnabled() ? u"asking"_qs : u"time up"_qs;
            clickButton(d, u"btnOK"_qs);
            clickButton(d, u"btnCancel"_qs); // "关 闭"
        });
        w->close();
        MessageBox::setQuestionHook(nullptr);
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
        QTRY_VERIFY(!w);
        QCOMPARE(form, u"time up"_qs);
        QCOMPARE(s.count(u"EmpGrade"_qs), 1);
    }

    void anOverlongPaperOpensNoWindow()
    {
        // 56 questions of chapter 310 and the region's 5 of chapter 309: 61 places for 50.
        Sim s(3, [](FixtureBank::Files &f) {
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            for (int i = 0; i < 60; ++i)
                qs.append(FixtureBank::question(3109000 + i, 310, u"judge"_qs, u"对"_qs));
            f.questions[u"questions"_qs] = qs;
            QJsonArray rows = f.quotas[u"examInfo"_qs].toArray();
            for (int i = 0; i < rows.size(); ++i) {
                QJsonObject r = rows.at(i).toObject();
                if (r[u"chapter"_qs].toInt() == 310) r[u"judge"_qs] = 56;
                rows[i] = r;
            }
            f.quotas[u"examInfo"_qs] = rows;
            QJsonObject sizes = f.quotas[u"paperSize"_qs].toObject();
            sizes[u"3"_qs] = 61;
            f.quotas[u"paperSize"_qs] = sizes;
        });
        QVERIFY(s.m.built());
        QVERIFY(!s.open());
        QCOMPARE(s.session().count(), 61);
        const QStringList shown = MessageBox::takeShownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().contains(u"61题"_qs) && shown.first().contains(u"50"_qs));
        QVERIFY(s.m.w->isVisible());
        QCOMPARE(s.count(u"FinishedSub"_qs), 0);
    }

    void keysFollowTheButtonsOnScreen()
    {
        Sim s;
        TfrmMockExam *w = s.login();
        s.m.w->keys() = KeyMap::defaults();
        TSub &q1 = s.session().SubList[1];
        // A judgement question: A and D do nothing, B answers √, C answers ×.
        QVERIFY(!w->FormKeyUp(65));
        QVERIFY(q1.MyAnswer.isEmpty());
        QVERIFY(w->FormKeyUp(68));
        QVERIFY(q1.MyAnswer.isEmpty());
        QVERIFY(w->FormKeyUp(66));
        QCOMPARE(q1.MyAnswer, u"对"_qs);
        QVERIFY(w->FormKeyUp(67));
        QCOMPARE(q1.MyAnswer, u"错"_qs);
        // Right again, then the keypad's "Next" key (PageDown) moves on.
        QVERIFY(w->FormKeyUp(s.right(1) == u"对" ? 66 : 67));
        QVERIFY(w->FormKeyUp(34));
        QCOMPARE(s.session().CurrentIndex, 2);
    }

    void enterOnABoxDoesNotConfirmTheQuestionBehindIt()
    {
        Sim s(3, withMultipleChoice);
        TfrmMockExam *w = s.login();
        const int last = s.session().count();
        QCOMPARE(s.session().SubList.at(last).SubFormatID, 3);
        w->goToQuestion(last);
        clickButton(w, u"btnA"_qs);
        QCOMPARE(s.session().ticks(last), u"A"_qs);
        QVERIFY(s.session().SubList.at(last).MyAnswer.isEmpty()); // a tick is no answer yet

        // Enter pressed in a box, released over the exam: nothing confirmed.
        QMessageBox box(QMessageBox::Information, u"信息"_qs, u"提示"_qs, QMessageBox::Ok, w);
        box.show();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&box, &press);
        box.hide();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        QVERIFY(s.session().SubList.at(last).MyAnswer.isEmpty());

        // Pressed and released over the exam: the ticks are the answer.
        QKeyEvent pressHere(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &pressHere);
        QKeyEvent releaseHere(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &releaseHere);
        QCOMPARE(s.session().SubList.at(last).MyAnswer, u"A"_qs);
    }

    // Return takes the ticks while the buttons stay open: the early-fail form waits for
    // the question to be left, so it cannot tell the learner to change the ticks.
    void ticksConfirmedAtTheLimitAreJudgedOnLeaving()
    {
        Sim s(3, withMultipleChoice);
        QPointer<TfrmMockExam> w = s.login();
        const int last = s.session().count();
        for (int n = 1; n < last && n <= 5; ++n)
            s.answerWrongAside(n);
        w->goToQuestion(last);
        clickButton(w, u"BtnC"_qs); // C alone: wrong
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        QCOMPARE(s.session().SubList.at(last).MyAnswer, u"C"_qs);
        QTest::qWait(20);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!w->failWarningShown());
        QVERIFY(s.button(u"btnA"_qs)->isEnabled());
        int index = 0;
        whenModal([&](QDialog *d) {
            index = s.session().CurrentIndex;
            clickButton(d, u"btnCancel"_qs);
            whenModal([&](QDialog *hint) { hint->done(QDialog::Rejected); });
        });
        w->goToQuestion(1);
        QVERIFY(w->failWarningShown());
        QCOMPARE(index, last); // before question 1 showed
    }

    void multipleChoiceTicksAreJudgedOnLeaving()
    {
        Sim s(3, withMultipleChoice);
        TfrmMockExam *w = s.login();
        const int last = s.session().count();
        // Five wrong elsewhere: one more wrong answer would bring the early-fail form.
        for (int n = 1; n < last && n <= 5; ++n)
            s.answerWrongAside(n);
        w->goToQuestion(last);
        // A on the way to ABD is no wrong answer; leaving with ABD (right) shows nothing.
        QTest::mouseClick(child<QLabel>(w, u"lblQuestionA"_qs), Qt::LeftButton); // by its text
        for (const char *b : {"btnB", "btnD"})
            clickButton(w, QString::fromLatin1(b));
        QVERIFY(!w->failWarningShown());
        QCOMPARE(s.label(u"SubListLbl"_qs + QString::number(last))->text(),
                 QString::number(last) + u"\nABD"_qs);
        w->goToQuestion(1);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(s.session().SubList.at(last).MyAnswer, u"ABD"_qs);
        QCOMPARE(s.background(last), MoneyGreen);
        QVERIFY(!w->failWarningShown());
    }

    // Ticks not yet confirmed are the answer the hand-in takes: the question is not
    // counted as unanswered.
    void handInCountsWaitingTicksAsAnswered()
    {
        Sim s(3, withMultipleChoice);
        QPointer<TfrmMockExam> w = s.login();
        const int last = s.session().count();
        QCOMPARE(s.session().SubList.at(last).SubFormatID, 3);
        w->goToQuestion(last);
        clickButton(w, u"btnA"_qs);
        clickButton(w, u"btnB"_qs);
        QVERIFY(s.session().SubList.at(last).MyAnswer.isEmpty()); // waiting, not taken
        QString text;
        whenModal([&](QDialog *d) {
            text = child<QLabel>(d, u"lbl3"_qs)->text();
            clickButton(d, u"btnCancel"_qs);
        });
        clickButton(w, u"btnRefer"_qs);
        QCOMPARE(text.section(u'\n', 0, 0), u"还有%1题未答。"_qs.arg(last - 1));
        QCOMPARE(s.run().handInQuestion(), u"还有%1题未答，确定要交卷？"_qs.arg(last - 1));
    }

    void answerWindowCountsDown_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canContinue");
        QTest::addColumn<bool>("open");
        QTest::newRow("opened") << 0 << u"页面将在10秒后自动关闭，回到考试主界面"_qs << false
                                << true;
        QTest::newRow("one second")
            << 1 << u"页面将在9秒后自动关闭，回到考试主界面"_qs << false << true;
        QTest::newRow("four seconds")
            << 4 << u"页面将在6秒后自动关闭，回到考试主界面"_qs << false << true;
        QTest::newRow("five seconds")
            << 5 << u"页面将在5秒后自动关闭，回到考试主界面"_qs << true << true;
        QTest::newRow("ten seconds")
            << 10 << u"页面将在0秒后自动关闭，回到考试主界面"_qs << true << false;
    }
    void answerWindowCountsDown()
    {
        QFETCH(int, ticks);
        TfrmAswerHint hint;
        TSub q;
        q.SubFormatID = 3;
        q.SubContent = Codec::StrToCode(u"题目"_qs);
        q.SubAnswer = Codec::StrToCode(u"AB"_qs);
        q.MyAnswer = u"AC"_qs;
        hint.showQuestion(7, q);
        hint.show();
        QCOMPARE(hint.windowTitle(), u"正确答案"_qs);
        QCOMPARE(hint.size(), QSize(820, 540));
        QCOMPARE(child<QLabel>(&hint, u"lblAnswer"_qs)->text(), u"正确答案：AB"_qs);
        // The learner's wrong letters are ticked.
        QVERIFY(child<QCheckBox>(&hint, u"cbQuestionA"_qs)->isChecked());
        QVERIFY(!child<QCheckBox>(&hint, u"cbQuestionB"_qs)->isChecked());
        QVERIFY(child<QCheckBox>(&hint, u"cbQuestionC"_qs)->isChecked());
        for (int i = 0; i < ticks; ++i)
            hint.tmr1Timer();
        QTEST(child<QLabel>(&hint, u"lbl2"_qs)->text(), "text");
        QTEST(child<QPushButton>(&hint, u"btnContinue"_qs)->isEnabled(), "canContinue");
        QTEST(hint.isVisible(), "open");
    }

    void resultTextsAroundThePassMark_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("text");
        QTest::newRow("89") << 89 << u"很遗憾，您本次考试得89分，不及格！祝你下次考试成功！"_qs;
        QTest::newRow("90") << 90 << u"您本次考试得90分，及格！"_qs;
        QTest::newRow("100") << 100 << u"您本次考试得100分，及格！"_qs;
    }
    void resultTextsAroundThePassMark()
    {
        QFETCH(int, score);
        QTEST(TfrmConfirmRefer::resultText(score, 90), "text");
    }

    void bigPictureShrinksOnlyWhatDoesNotFit_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("natural");
        QTest::newRow("300 x 200") << QSize(300, 200) << true;
        QTest::newRow("1600 x 1000") << QSize(1600, 1000) << false;
    }
    void bigPictureShrinksOnlyWhatDoesNotFit()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, natural);
        QPixmap pixmap(picture);
        pixmap.fill(Qt::darkGreen);
        TfrmBigPic big;
        big.showPicture(pixmap);
        big.show();
        QVERIFY(QTest::qWaitForWindowExposed(&big));
        QCOMPARE(big.windowTitle(), u"大图显示 -- 单击图片关闭"_qs);
        QLabel *image = big.imgSubPic();
        QCOMPARE(image->size(), big.size()); // a click anywhere closes
        const QSize shown = image->pixmap().size();
        if (natural) {
            QCOMPARE(shown, picture);
        } else {
            QVERIFY(shown.width() <= big.width() && shown.height() <= big.height());
            QVERIFY(shown.width() == big.width() || shown.height() == big.height());
            QVERIFY(qAbs(shown.width() * picture.height() - shown.height() * picture.width()) <=
                    picture.width());
        }
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(2, 2)); // the margin
        QVERIFY(!big.isVisible());
    }
};

QTEST_MAIN(TestSimulation)
#include "test_simulation.moc"
