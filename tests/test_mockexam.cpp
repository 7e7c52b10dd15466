#include "common/MainWindow.h"
#include "core/Clock.h"
#include "core/Codec.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "exams/ExamRun.h"
#include "exams/MockExam.h"
#include "exams/TfrmExamResult.h"
#include "practice/PracticePage.h"
#include "shell/HeaderPanel.h"
#include "shell/MenuTable.h"
#include "shell/SectionButton.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The fixture's car bank, subject one, region 1: a paper of 12 questions (chapter 101:
// one judgement, one single choice; chapter 103: five of each).
namespace {

struct Exam
{
    MainWindow m;
    QStringList results; // texts of each result dialog shown

    explicit Exam(bool withLearner = true)
    {
        if (withLearner) {
            IniFile ini(m.settingsPath());
            ini.writeString(u"DriverInfo"_qs, u"ID"_qs, u"110101200001011234"_qs);
            ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        }
        m.start();
        m.w->mockExam()->showResult = [this](TfrmExamResult &d) {
            d.show();
            results << d.findChild<QLabel *>(u"lblHint1"_qs)->text() + u'|' +
                           d.findChild<QLabel *>(u"lblHint2"_qs)->text() + u'|' +
                           d.findChild<QLabel *>(u"lblHint3"_qs)->text();
            d.close();
        };
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        MessageBox::takeShown();
    }
    PracticePage *page() const { return m.w->practicePage(); }
    PracticeSession &session() const { return m.w->practice(); }
    MockExam *exam() const { return m.w->mockExam(); }

    void start()
    {
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        m.clickMenu(u"模拟考试"_qs);
    }
    // Answers questions 1..n right and the rest wrong.
    void answer(int right)
    {
        for (int i = 1; i <= session().count(); ++i) {
            session().CurrentIndex = i;
            const QString correct = Codec::CodeToStr(session().SubList.at(i).SubAnswer);
            const QString wrong = correct == u"对"   ? u"错"_qs
                                  : correct == u"错" ? u"对"_qs
                                  : correct == u"A"  ? u"B"_qs
                                                     : u"A"_qs;
            session().judge(i <= right ? correct : wrong, false);
        }
    }
    int grades() const
    {
        Query q;
        m.ctx->dmMain.LocalQuery(q, u"SELECT count(*) FROM EmpGrade"_qs, u"open"_qs, true);
        return q.value(0).toInt();
    }
    Query lastGrade() const
    {
        Query q;
        m.ctx->dmMain.LocalQuery(q, u"SELECT * FROM EmpGrade ORDER BY rowid DESC LIMIT 1"_qs,
                                 u"open"_qs, true);
        return q;
    }
};

} // namespace

class TestMockExam : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        MessageBox::setRecording(true);
        Random::seed(3);
    }

    void startAsksForTheLearnerAndRunsTheClock()
    {
        Exam e;
        e.start();
        QCOMPARE(
            MessageBox::takeShownTexts(),
            QStringList{
                u"确认以下学员信息：\n身份证号：110101200001011234\n姓名：张三\n以上学员信息是否正确？"_qs});
        QCOMPARE(e.session().CurrentMode, u"模拟考试"_qs);
        QCOMPARE(e.session().count(), 12);
        QCOMPARE(e.session().CurrentIndex, 1);
        QCOMPARE(e.m.currentPage(), u"tsSubList"_qs);
        QCOMPARE(e.page()->lblTime()->text(), u"45:00"_qs);
        QVERIFY(e.m.w->examRun()->timer()->isActive());
        QVERIFY(e.page()->examRunning());
        QCOMPARE(e.page()->pathTexts().mid(0, 2),
                 (QStringList{u"【小车类】"_qs, u"模拟考试（共计100题）"_qs}));
        e.exam()->Timer1Timer();
        QCOMPARE(e.page()->lblTime()->text(), u"44:59"_qs);
    }

    void declinedConfirmationStartsNothing()
    {
        Exam e;
        MessageBox::queueAnswer(MessageBox::Answer::No);
        e.m.clickMenu(u"模拟考试"_qs);
        QVERIFY(e.session().CurrentMode.isEmpty());
        QVERIFY(!e.m.w->examRun()->timer()->isActive());
    }

    void withoutIdentityTheProfileOpens()
    {
        Exam e(false);
        e.m.clickMenu(u"模拟考试"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 QStringList{u"请完整填写学员的身份证号和姓名方可进行模拟考试"_qs});
        QVERIFY(!e.m.w->examRun()->timer()->isActive());
        QCOMPARE(e.grades(), 0);
    }

    void handInScoresOnceAndOpensTheReview()
    {
        Exam e;
        e.start();
        e.answer(11);
        e.exam()->Timer1Timer(); // 44:59
        MessageBox::takeShown();

        // Declining keeps the exam and its clock running.
        MessageBox::queueAnswer(MessageBox::Answer::No);
        e.m.click(u"btnRepeatExam"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"确定要交卷？"_qs});
        QVERIFY(e.page()->examRunning());
        QVERIFY(e.m.w->examRun()->timer()->isActive());
        QCOMPARE(e.grades(), 0);

        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        e.m.click(u"btnRepeatExam"_qs);
        Clock::setFixed({});
        QCOMPARE(e.grades(), 1);
        const Query g = e.lastGrade();
        QCOMPARE(g.asInt(u"Mark"_qs), 11);
        QCOMPARE(g.asInt(u"UseTime"_qs), 1);
        QCOMPARE(g.asText(u"EmpName"_qs), u"张三"_qs);
        QCOMPARE(g.asText(u"SubName"_qs), u"科目一"_qs);
        QCOMPARE(g.asText(u"ReferDate"_qs), u"2026-12-15 10:00:00"_qs);
        QCOMPARE(e.results, QStringList{u"11分|很遗憾，您本次考试不合格！|祝您下次考试成功！"_qs});

        // The review: handed in, right answers shown, answer buttons off, question 1.
        QVERIFY(e.session().CurrentMode.isEmpty());
        QVERIFY(!e.m.w->examRun()->timer()->isActive());
        QVERIFY(e.page()->handedIn());
        QVERIFY(e.page()->btnNewExam()->isVisible());
        QCOMPARE(e.session().CurrentIndex, 1);
        QVERIFY(!e.m.find<QPushButton>(u"btnB"_qs)->isEnabled());
        QVERIFY(e.m.find<QLabel>(u"lblRightAnswer1"_qs)->isVisible());
        QVERIFY(e.m.find<QLabel>(u"lblSubResultMark"_qs)->isVisible());
        // Nothing grades the paper again, and the review's clock stays where it stopped.
        QCOMPARE(e.page()->lblTime()->text(), u"44:59"_qs);
        e.exam()->btnRepeatExamClick();
        e.exam()->Timer1Timer();
        e.m.w->examRun()->tick();
        QCOMPARE(e.page()->lblTime()->text(), u"44:59"_qs);
        QCOMPARE(e.grades(), 1);
        QCOMPARE(e.results.size(), 1);

        // "重新出题" asks again and starts a fresh paper.
        MessageBox::takeShown();
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        e.m.click(u"btnNewExam"_qs);
        QVERIFY(e.page()->examRunning());
        QCOMPARE(e.page()->lblTime()->text(), u"45:00"_qs);
    }

    void timeUpWhileTheQuestionIsOpenGradesOnce()
    {
        Exam e;
        e.start();
        e.answer(12);
        e.m.w->examRun()->setSecondsLeft(1);
        // The clock's last tick arrives while "确定要交卷？" waits for an answer.
        MessageBox::setQuestionHook([&](const QString &text) {
            if (text == u"确定要交卷？") e.exam()->Timer1Timer();
        });
        MessageBox::queueAnswer(MessageBox::Answer::No);
        e.m.click(u"btnRepeatExam"_qs);
        MessageBox::setQuestionHook(nullptr);
        QCOMPARE(e.grades(), 1);
        QCOMPARE(e.lastGrade().asInt(u"UseTime"_qs), 2699);
        QCOMPARE(e.lastGrade().asInt(u"Mark"_qs), 12);
        QCOMPARE(e.results.size(), 1);
        QVERIFY(e.page()->handedIn());
        QCOMPARE(e.page()->lblTime()->text(), u"00:01"_qs);
    }

    void timeUpHandsInWithoutAsking()
    {
        Exam e;
        e.start();
        e.m.w->examRun()->setSecondsLeft(2);
        MessageBox::takeShown();
        e.exam()->Timer1Timer();
        QCOMPARE(e.page()->lblTime()->text(), u"00:01"_qs);
        QCOMPARE(e.grades(), 0);
        e.exam()->Timer1Timer();
        QCOMPARE(e.page()->lblTime()->text(), u"00:01"_qs); // never 00:00
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
        QCOMPARE(e.grades(), 1);
        QCOMPARE(e.lastGrade().asInt(u"UseTime"_qs), 2699);
        QCOMPARE(e.lastGrade().asInt(u"Mark"_qs), 0); // nothing answered
        QCOMPARE(e.results, QStringList{u"0分|很遗憾，您本次考试不合格！|祝您下次考试成功！"_qs});
    }

    void leavingARunningExamAsksFirst()
    {
        Exam e;
        e.start();
        MessageBox::takeShown();
        MessageBox::queueAnswer(MessageBox::Answer::No);
        e.m.clickMenu(u"随机练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要退出正在进行的模拟考试？"_qs});
        QVERIFY(e.page()->examRunning());
        QVERIFY(e.m.w->examRun()->timer()->isActive());
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        e.m.clickMenu(u"随机练习"_qs);
        QCOMPARE(e.session().CurrentMode, u"随机练习"_qs);
        QVERIFY(!e.m.w->examRun()->timer()->isActive());
        e.exam()->Timer1Timer(); // a late tick of the old exam changes nothing
        QCOMPARE(e.grades(), 0);
    }

    // Every way out of a running exam: each header section and each entry of the theory menu
    // (the one the exam runs under). "否" keeps the exam as it was; "是" ends it; both after
    // one question.
    void everyExitAsksOnce_data()
    {
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("yes");
        QStringList headers{u"首页"_qs, u"理论学习"_qs, u"驾考课堂"_qs, u"学员信息"_qs};
        for (const QString &h : headers)
            for (const bool yes : {false, true})
                QTest::addRow("header %s %s", qPrintable(h), yes ? "yes" : "no") << true << h << yes;
        for (const MenuTable::MenuEntry &entry : MenuTable::Menu) {
            if (entry.section != 1 || !entry.shown) continue;
            const QString caption = QString::fromUtf16(entry.caption).trimmed();
            for (const bool yes : {false, true})
                QTest::addRow("entry %s %s", qPrintable(caption), yes ? "yes" : "no")
                    << false << caption << yes;
        }
    }
    void everyExitAsksOnce()
    {
        QFETCH(bool, header);
        QFETCH(QString, target);
        QFETCH(bool, yes);
        Exam e;
        e.start();
        MessageBox::takeShown();
        const QString exitQuestion = u"是否要退出正在进行的模拟考试？"_qs;
        // A second question would get "否" (the fault: the exam stays with its mode cleared).
        MessageBox::queueAnswer(yes ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        MessageBox::queueAnswer(MessageBox::Answer::No);
        if (header)
            QTest::mouseClick(e.m.w->header()->sectionButton(target)->label(), Qt::LeftButton);
        else
            e.m.clickMenu(target);
        QCOMPARE(MessageBox::takeShownTexts().count(exitQuestion), 1);
        // " 模拟考试" asks for the learner's details next: "否" there keeps the exam.
        const bool stays = !yes || (!header && target == u"模拟考试"_qs);
        QCOMPARE(e.m.w->examRun()->isRunning(), stays);
        QCOMPARE(e.m.w->examRun()->timer()->isActive(), stays);
        QCOMPARE(e.session().CurrentMode == u"模拟考试"_qs, stays);
        QCOMPARE(e.grades(), 0);
    }

    void anEmptyPaperRunsNoClock()
    {
        Exam e;
        Query q;
        QVERIFY(e.m.ctx->dmMain.LocalQuery(q, u"DELETE FROM Sub"_qs, u"execute"_qs, true));
        e.start();
        QVERIFY(MessageBox::takeShownTexts().contains(u"没有相关试题，请重新选择！"_qs));
        QVERIFY(!e.m.w->examRun()->timer()->isActive());
        QVERIFY(e.session().CurrentMode.isEmpty());
        QCOMPARE(e.m.currentPage(), u"tsSelectCarType"_qs);
        e.exam()->Timer1Timer();
        e.exam()->btnRepeatExamClick();
        QCOMPARE(e.grades(), 0);
    }

    void handInQuestionCountsTheUnanswered_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<QString>("question");
        QTest::newRow("none answered") << 0 << u"还有12题未答，确定要交卷？"_qs;
        QTest::newRow("one left") << 11 << u"还有1题未答，确定要交卷？"_qs;
        QTest::newRow("all answered") << 12 << u"确定要交卷？"_qs;
    }
    void handInQuestionCountsTheUnanswered()
    {
        QFETCH(int, answered);
        Exam e;
        e.start();
        for (int i = 1; i <= answered; ++i)
            e.session().judgeAt(i, u"对"_qs, false);
        MessageBox::takeShown();
        MessageBox::queueAnswer(MessageBox::Answer::No);
        e.m.click(u"btnRepeatExam"_qs);
        QTEST(MessageBox::takeShownTexts().value(0), "question");
        QVERIFY(e.page()->examRunning());
        QCOMPARE(e.grades(), 0);
    }

    void timeUpWhileABoxIsOpenGradesOnceAfterItCloses()
    {
        Exam e;
        e.start();
        e.m.w->examRun()->setSecondsLeft(1);
        QMessageBox box(QMessageBox::Question, u"信息"_qs, u"是否要退出正在进行的模拟考试？"_qs,
                        QMessageBox::Yes | QMessageBox::No, e.m.w.get());
        int resultsWhileOpen = -1;
        QTimer::singleShot(0, &box, [&] {
            e.exam()->Timer1Timer(); // the last second runs out while the box waits
            resultsWhileOpen = e.results.size();
        });
        box.exec();
        QCOMPARE(resultsWhileOpen, 0); // no dialog over a box still running its loop
        QCOMPARE(e.grades(), 1);       // but graded at once
        QTRY_COMPARE(e.results.size(), 1);
        QVERIFY(e.page()->handedIn());
        QCOMPARE(e.lastGrade().asInt(u"UseTime"_qs), 2699);
        e.exam()->Timer1Timer();
        e.exam()->btnRepeatExamClick();
        QCOMPARE(e.grades(), 1);
    }

    void timeUpWhileTheMenuAsksGradesOnce()
    {
        Exam e;
        e.start();
        e.answer(12);
        e.m.w->examRun()->setSecondsLeft(1);
        MessageBox::setQuestionHook([&](const QString &text) {
            if (text == u"是否要退出正在进行的模拟考试？") e.exam()->Timer1Timer();
        });
        MessageBox::queueAnswer(MessageBox::Answer::No); // as Esc on the box
        e.m.clickMenu(u"随机练习"_qs);
        MessageBox::setQuestionHook(nullptr);
        QCOMPARE(e.grades(), 1);
        QCOMPARE(e.lastGrade().asInt(u"Mark"_qs), 12);
        QCOMPARE(e.results.size(), 1);
        QVERIFY(e.page()->handedIn());
        QVERIFY(e.session().CurrentMode.isEmpty());
    }

    void subjectFourRunsThirtyMinutesAtTwoPoints()
    {
        Exam e;
        IniFile(e.m.settingsPath()).writeInteger(u"DriverInfo"_qs, u"SubSubID"_qs, 3);
        e.m.ctx->ReadDriverInfo();
        e.start();
        QVERIFY(e.session().count() > 0);
        QCOMPARE(e.page()->lblTime()->text(), u"30:00"_qs);
        QCOMPARE(e.page()->pathTexts().value(1), u"模拟考试（共计50题）"_qs);
        e.exam()->Timer1Timer();
        QCOMPARE(e.page()->lblTime()->text(), u"29:59"_qs);
        e.answer(e.session().count());
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        e.m.click(u"btnRepeatExam"_qs);
        QCOMPARE(e.grades(), 1);
        QCOMPARE(e.lastGrade().asInt(u"Mark"_qs), 2 * e.session().count());
        QCOMPARE(e.lastGrade().asInt(u"UseTime"_qs), 1);
        QCOMPARE(e.lastGrade().asText(u"SubName"_qs), u"科目四"_qs);
    }

    void resultTextsFollowThePassMark_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("wish");
        QTest::newRow("90 passes") << 90 << u"恭喜您，本次考试合格！"_qs << u"祝您考试满分！"_qs;
        QTest::newRow("89 fails") << 89 << u"很遗憾，您本次考试不合格！"_qs
                                  << u"祝您下次考试成功！"_qs;
    }
    void resultTextsFollowThePassMark()
    {
        QFETCH(int, score);
        TfrmExamResult d;
        d.Score = score;
        d.show();
        QCOMPARE(d.windowTitle(), u"模拟考试成绩"_qs);
        QCOMPARE(d.size(), QSize(400, 230));
        QCOMPARE(d.findChild<QLabel *>(u"lblHint1"_qs)->text(), QString::number(score) + u"分"_qs);
        QTEST(d.findChild<QLabel *>(u"lblHint2"_qs)->text(), "verdict");
        QTEST(d.findChild<QLabel *>(u"lblHint3"_qs)->text(), "wish");
        QVERIFY(!d.findChild<QLabel *>(u"imgFace"_qs)->pixmap().isNull());
    }
};

QTEST_MAIN(TestMockExam)
#include "test_mockexam.moc"
