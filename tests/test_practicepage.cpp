#include "common/MainWindow.h"
#include "exams/TfrmBigPic.h"
#include "core/Codec.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "exams/MockExam.h"
#include "exams/TfrmExamResult.h"
#include "ui/AnimationPlayer.h"
#include "media/Packs.h"
#include "practice/BankSelectPage.h"
#include "practice/Navigator.h"
#include "practice/PathBar.h"
#include "practice/PlanBar.h"
#include "practice/PracticePage.h"
#include "practice/SubListGrid.h"
#include "practice/TheoryMenu.h"
#include "shell/HeaderPanel.h"
#include "shell/MenuColumn.h"
#include "shell/SectionButton.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

// The fixture's car bank, subject one, region 1, in chapter order:
// 1 对, 2 错, 3 对 (judgement), 4 D, 5 A, 6 B (single choice).
// Subject four: 1 对, 2 错 (judgement), 3 C, 4 D (single), 5 ABD, 6 ABD (multiple).
namespace {

struct Practice
{
    explicit Practice(const std::function<void(FixtureBank::Files &)> &change = {}) : m(change) {}
    MainWindow m;

    // Starts the program and opens the theory section.
    void start(int subject = 1)
    {
        if (subject != 1)
            IniFile(m.settingsPath()).writeInteger(u"DriverInfo"_qs, u"SubSubID"_qs, subject);
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        MessageBox::takeShown();
    }
    PracticePage *page() const { return m.w->practicePage(); }
    PracticeSession &session() const { return m.w->practice(); }
    int index() const { return session().CurrentIndex; }
    void noMoveOn() const { m.find<QCheckBox>(u"cbToNextSub"_qs)->setChecked(false); }
    void answer(const QString &button) const { m.click(button); }
    void jump(int number) const
    {
        SubListGrid *grid = page()->sgSubList();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(number).center());
    }
    QString question() const { return m.text(u"lblQuestion"_qs); }
    // Answers the question on screen with a wrong button.
    void answerWrong() const
    {
        const TSub &q = session().current();
        const QString right = Codec::CodeToStr(q.SubAnswer);
        if (q.SubFormatID == 1)
            answer(right == u"对" ? u"btnC"_qs : u"btnB"_qs);
        else
            answer(right == u"A" ? u"btnB"_qs : u"btnA"_qs);
    }
    // A whole key stroke on the page: press and release.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::keyPress(page()->sgSubList(), k, mods);
        QTest::keyRelease(page()->sgSubList(), k, mods);
    }
};

QColor pixel(const QImage &image, const QRect &cell)
{
    return image.pixelColor(cell.topLeft() + QPoint(3, 3));
}

bool hasRedText(const QImage &image, const QRect &cell)
{
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110) return true;
        }
    return false;
}

// Subject four with two multiple-choice questions closing the paper (7 questions).
void multipleChoicePaper(FixtureBank::Files &f)
{
    QJsonArray rows = f.quotas[u"examInfo"_qs].toArray();
    for (int i = 0; i < rows.size(); ++i) {
        QJsonObject row = rows.at(i).toObject();
        if (row[u"chapter"_qs].toInt() != 310) continue;
        row[u"judge"_qs] = 0;
        row[u"multi"_qs] = 2;
        rows[i] = row;
    }
    f.quotas[u"examInfo"_qs] = rows;
    f.quotas[u"paperSize"_qs] = QJsonObject{{u"1"_qs, 12}, {u"3"_qs, 7}};
}

// Starts a mock exam for the learner 张三 (results are dropped).
void startMockExam(Practice &p, int subject = 1)
{
    IniFile ini(p.m.settingsPath());
    ini.writeString(u"DriverInfo"_qs, u"ID"_qs, u"110101199001011234"_qs);
    ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
    p.start(subject);
    p.m.w->mockExam()->showResult = [](TfrmExamResult &) {};
    MessageBox::queueAnswer(MessageBox::Answer::Yes);
    p.m.clickMenu(u"模拟考试"_qs);
    MessageBox::takeShown();
}

// Chapter 101 in every shape the question area meets, in this order:
// 1 judgement, 2 judgement with picture, 3 judgement, 4 single short, 5 single with four-line
// options, 6 the same with picture, 7 single short with picture, 8 multiple with long
// options, 9 the same with picture.
void questionShapes(FixtureBank::Files &f)
{
    const QString fourLines = QStringLiteral(
        "驾驶机动车在雨天、雾天或者夜间通过没有交通信号灯控制的路口时，应当提前减速慢行，注意观察"
        "左右两侧来车和行人的动态，确认安全后再低速通过，不得抢行");
    const QString longOption =
        QStringLiteral("在高速公路上发生故障时，应当开启危险报警闪光灯并在来车方向设置警告标志");
    QJsonArray qs;
    for (const QJsonValue &v : f.questions[u"questions"_qs].toArray())
        if (v.toObject()[u"chapter"_qs].toInt() != 101) qs.append(v);
    auto add = [&](int n, const QString &form, const QString &answer, const QString &option,
                   bool picture) {
        QJsonObject q = FixtureBank::question(1010000 + n, 101, form, answer);
        if (form != u"judge") {
            QJsonArray options;
            for (int i = 0; i < 4; ++i)
                options.append(QStringLiteral("%1（%2）").arg(option).arg(i + 1));
            q[u"options"_qs] = options;
        }
        if (picture) {
            q[u"pic"_qs] = u"q101_mountain_road"_qs;
            q[u"picType"_qs] = u"jpg"_qs;
        }
        qs.append(q);
    };
    add(1, u"judge"_qs, u"对"_qs, {}, false);
    add(2, u"judge"_qs, u"错"_qs, {}, true);
    add(3, u"judge"_qs, u"对"_qs, {}, false);
    add(4, u"single"_qs, u"D"_qs, u"减速"_qs, false);
    add(5, u"single"_qs, u"A"_qs, fourLines, false);
    add(6, u"single"_qs, u"B"_qs, fourLines, true);
    add(7, u"single"_qs, u"C"_qs, u"鸣喇叭"_qs, true);
    add(8, u"multi"_qs, u"ABD"_qs, longOption, false);
    add(9, u"multi"_qs, u"AC"_qs, longOption, true);
    f.questions[u"questions"_qs] = qs;
}

// The question area on screen: nothing cut off, markers level with the first line of their
// options, the scroll bar exactly when the content is taller than the area.
void checkQuestionArea(const Practice &p)
{
    auto *scroll = p.m.find<QScrollArea>(u"sbQuestion"_qs);
    QWidget *body = scroll->widget();
    QWidget *viewport = scroll->viewport();
    auto *question = p.m.find<QLabel>(u"lblQuestion"_qs);
    auto *left = p.m.find<QWidget>(u"pnlQuestionLeft"_qs);
    auto *client = p.m.find<QWidget>(u"pnlQuestionClient"_qs);
    QVERIFY(body->width() <= viewport->width());
    QVERIFY(body->rect().contains(question->geometry()));
    QVERIFY(question->height() >= question->heightForWidth(question->width()));
    int bottom = question->geometry().bottom();
    const bool choice = p.session().current().SubFormatID != 1;
    QCOMPARE(client->isVisible(), choice);
    QCOMPARE(left->isVisible(), choice);
    if (choice) {
        QVERIFY(body->rect().contains(left->geometry()));
        QVERIFY(body->rect().contains(client->geometry()));
        QVERIFY(left->geometry().right() < client->geometry().left());
        for (const char *letter : {"A", "B", "C", "D"}) {
            const QString l = QString::fromLatin1(letter);
            auto *option = p.m.find<QLabel>(u"lblQuestion"_qs + l);
            auto *marker = p.m.find<QCheckBox>(u"cbQuestion"_qs + l);
            QVERIFY2(option->isVisible() && marker->isVisible(), letter);
            QVERIFY2(client->rect().contains(option->geometry()), letter);
            QVERIFY2(option->height() >= option->heightForWidth(option->width()), letter);
            QVERIFY2(left->rect().contains(marker->geometry()), letter);
            QVERIFY2(marker->width() >= marker->sizeHint().width(), letter);
            QVERIFY2(marker->height() >= marker->sizeHint().height(), letter);
            const int firstLine = option->mapTo(body, option->contentsRect().topLeft()).y() +
                                  option->fontMetrics().height() / 2;
            const int markerMiddle = marker->mapTo(body, marker->rect().center()).y();
            QVERIFY2(qAbs(markerMiddle - firstLine) <= 2,
                     qPrintable(QStringLiteral("%1: marker %2, line %3")
                                    .arg(l)
                                    .arg(markerMiddle)
                                    .arg(firstLine)));
            bottom = std::max(bottom, option->mapTo(body, option->rect().bottomLeft()).y());
        }
    }
    const bool overflows = bottom >= viewport->height();
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), overflows);
    auto *picture = p.m.find<QWidget>(u"pnlSubPic"_qs);
    if (picture->isVisible()) QVERIFY(scroll->geometry().right() < picture->geometry().left());
}

} // namespace

class TestPracticePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBox::takeShown(); }

    void twoRightOfThreeAnswered()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        QVERIFY(MessageBox::takeShownTexts().isEmpty()); // nothing saved: no resume question
        QCOMPARE(p.m.currentPage(), u"tsSubList"_qs);
        QCOMPARE(p.m.text(u"lblRightRate"_qs), u"正确率：0.00%"_qs);
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：0/0"_qs);
        p.noMoveOn();
        p.answer(u"btnB"_qs); // 1: 对, right
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        p.m.click(u"btnNext"_qs);
        p.answer(u"btnB"_qs); // 2: 对, wrong
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"×"_qs);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"对"_qs);
        p.m.click(u"btnNext"_qs);
        p.answer(u"btnB"_qs); // 3: 对, right
        QCOMPARE(p.m.text(u"lblRightRate"_qs), u"正确率：66.67%"_qs);
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：2/3"_qs);
        QCOMPARE(p.page()->pathTexts(),
                 (QStringList{u"【小车类】"_qs, u"顺序练习（共计6题）"_qs, QString()}));
    }

    void sequentialAnswersSurviveClosingAndReopening()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.answer(u"btnB"_qs); // 1 right
        p.m.click(u"btnNext"_qs);
        p.answer(u"btnB"_qs); // 2 wrong
        p.m.close();

        p.start();
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"顺序练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要断续上次的顺序练习？"_qs});
        QCOMPARE(p.index(), 3); // the first unanswered question
        QVERIFY(p.question().startsWith(u"3、 "_qs));
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：1/2"_qs);
        QCOMPARE(p.m.text(u"lblRightRate"_qs), u"正确率：50.00%"_qs);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), QString());
        p.jump(1);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"对"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        p.jump(2);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"对"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"×"_qs);
        QVERIFY(p.session().current().WrongMark);

        // Declining the resume starts afresh and forgets the saved answers.
        MessageBox::queueAnswer(MessageBox::Answer::No);
        p.m.clickMenu(u"顺序练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要断续上次的顺序练习？"_qs});
        QCOMPARE(p.index(), 1);
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：0/0"_qs);
        p.m.clickMenu(u"顺序练习"_qs);
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
    }

    void resumedAnswersOfANewRegionSurviveTheNextRun()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.answer(u"btnB"_qs); // 1 right
        p.m.clickMenu(u"题库选择"_qs);
        p.m.click(u"rbSelArea3"_qs); // adds the region's chapter 203: questions 7 to 16
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"顺序练习"_qs);
        QCOMPARE(p.session().count(), 16);
        p.noMoveOn();
        p.jump(7); // a question the saved run did not hold
        p.answer(u"btnB"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        p.m.close();

        p.start();
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"顺序练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要断续上次的顺序练习？"_qs});
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：2/2"_qs);
        p.jump(7);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"对"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        p.jump(1);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"对"_qs);
    }

    void aRightAnswerMovesOnAfterAPause()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        QElapsedTimer clock;
        clock.start();
        p.answer(u"btnB"_qs); // 1 right
        QCOMPARE(p.index(), 1);
        QTRY_COMPARE(p.index(), 2);
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));

        p.answer(u"btnB"_qs); // 2 wrong: stays
        QTest::qWait(600);
        QCOMPARE(p.index(), 2);

        // The question changed during the pause: the pause does nothing, also when the
        // question now on screen was answered right.
        p.jump(3);
        p.answer(u"btnB"_qs); // 3 right
        p.jump(1);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        QTest::qWait(600);
        QCOMPARE(p.index(), 1);

        // Unticked "答对自动转到下一题" stays; so does a right answer on the last question.
        p.jump(4);
        p.noMoveOn();
        p.answer(u"btnD"_qs);
        QTest::qWait(600);
        QCOMPARE(p.index(), 4);
        p.m.find<QCheckBox>(u"cbToNextSub"_qs)->setChecked(true);
        p.jump(6);
        p.answer(u"btnB"_qs);
        QTest::qWait(600);
        QCOMPARE(p.index(), 6);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
    }

    void multipleChoiceMarkersToggle()
    {
        Practice p;
        p.start(3);
        p.m.clickMenu(u"顺序练习"_qs);
        auto *ok = p.m.find<QPushButton>(u"btnOK"_qs);
        QVERIFY(ok->isHidden());
        p.jump(5);
        QVERIFY(!ok->isHidden());
        auto *markerB = p.m.find<QCheckBox>(u"cbQuestionB"_qs);
        p.answer(u"btnB"_qs);
        QVERIFY(markerB->isChecked());
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"B"_qs);
        p.answer(u"btnB"_qs);
        QVERIFY(!markerB->isChecked());
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), QString());
        p.answer(u"btnD"_qs);
        p.answer(u"btnA"_qs);
        p.answer(u"btnB"_qs);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"ABD"_qs);     // in A to D order
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), QString()); // not judged before "确定"
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：0/0"_qs);
        p.m.click(u"btnOK"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：1/1"_qs);
        QTRY_COMPARE(p.index(), 6); // a right answer moves on

        // "确定" with nothing ticked: judged wrong, not counted as answered.
        p.noMoveOn();
        p.m.click(u"btnOK"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"×"_qs);
        QCOMPARE(p.m.text(u"lblAllAndRight"_qs), u"正确/答题：1/1"_qs);

        // Shown again, the question keeps its ticks.
        p.jump(5);
        for (const char *name : {"cbQuestionA", "cbQuestionB", "cbQuestionD"})
            QVERIFY2(p.m.find<QCheckBox>(QString::fromLatin1(name))->isChecked(), name);
        QVERIFY(!p.m.find<QCheckBox>(u"cbQuestionC"_qs)->isChecked());

        // A judgement question after a choice question.
        p.jump(1);
        QVERIFY(p.m.find<QPushButton>(u"btnA"_qs)->isHidden());
        QVERIFY(p.m.find<QPushButton>(u"btnD"_qs)->isHidden());
        QVERIFY(ok->isHidden());
        QCOMPARE(p.m.text(u"btnB"_qs), u"对"_qs);
        QCOMPARE(p.m.text(u"btnC"_qs), u"错"_qs);
        QVERIFY(p.m.find<QWidget>(u"pnlQuestionLeft"_qs)->isHidden());
        p.jump(3);
        QCOMPARE(p.m.text(u"btnB"_qs), u"B"_qs);
        QVERIFY(!p.m.find<QPushButton>(u"btnA"_qs)->isHidden());
    }

    void wrongQuestionBookInAndOut()
    {
        Practice p;
        p.start();
        // An empty book: the message, then the bank selection.
        p.m.clickMenu(u"错题练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"没有相关试题，请重新选择！"_qs});
        QCOMPARE(p.m.currentPage(), u"tsSelectCarType"_qs);
        QCOMPARE(p.m.w->menuColumn(1)->selected()->objectName(), u"tb1a"_qs);

        p.m.clickMenu(u"随机练习"_qs);
        QCOMPARE(p.page()->pathTexts().value(1), u"随机练习（共计6题）"_qs);
        QVERIFY(!p.m.find<QPushButton>(u"btnSetError"_qs)->isHidden());
        QVERIFY(p.m.find<QPushButton>(u"mbSetError"_qs)->isHidden());
        p.noMoveOn();
        p.answerWrong(); // into the book
        const int wrongId = p.session().current().SubID;
        p.m.click(u"btnNext"_qs);
        const int markedId = p.session().current().SubID;
        p.m.click(u"btnSetError"_qs); // into the book by hand
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
        QVERIFY(p.session().current().WrongMark);

        p.m.clickMenu(u"错题练习"_qs);
        QCOMPARE(p.session().count(), 2);
        QVERIFY(p.m.find<QPushButton>(u"btnSetError"_qs)->isHidden());
        QVERIFY(!p.m.find<QPushButton>(u"mbSetError"_qs)->isHidden());
        QCOMPARE(p.page()->pathTexts().value(1), u"错题练习（共计2题）"_qs);
        const QString first = p.question();
        const int removed = p.session().current().SubID;
        QVERIFY(removed == wrongId || removed == markedId);
        p.m.find<QAction>(u"N2"_qs)->trigger(); // "删除当前错题"
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"删除当前错题成功！"_qs});
        QCOMPARE(p.question(), first); // still shown and answerable
        QVERIFY(p.m.find<QPushButton>(u"btnB"_qs)->isEnabled());
        p.m.clickMenu(u"错题练习"_qs);
        QCOMPARE(p.session().count(), 1);
        QVERIFY(p.session().current().SubID != removed);
        // One question: both navigation buttons off.
        QVERIFY(!p.m.find<QPushButton>(u"btnLast"_qs)->isEnabled());
        QVERIFY(!p.m.find<QPushButton>(u"btnNext"_qs)->isEnabled());

        MessageBox::queueAnswer(MessageBox::Answer::No);
        p.m.find<QAction>(u"N3"_qs)->trigger();
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"确定要清空所有错题吗？"_qs});
        QCOMPARE(p.m.currentPage(), u"tsSubList"_qs);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.find<QAction>(u"N3"_qs)->trigger();
        QCOMPARE(MessageBox::takeShownTexts(),
                 (QStringList{u"确定要清空所有错题吗？"_qs,
                              u"清空所有错题成功，您暂无错题，请选择其它练习模式！"_qs}));
        QCOMPARE(p.m.currentPage(), u"tsSelectCarType"_qs);
        p.m.clickMenu(u"错题练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"没有相关试题，请重新选择！"_qs});
        QCOMPARE(p.m.currentPage(), u"tsSelectCarType"_qs);
    }

    void wrongBookAfterAHandedInExamCanBeAnswered()
    {
        Practice p;
        IniFile ini(p.m.settingsPath());
        ini.writeString(u"DriverInfo"_qs, u"ID"_qs, u"110101199001011234"_qs);
        ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.answerWrong(); // the book holds question 1
        p.m.w->mockExam()->showResult = [](TfrmExamResult &) {};
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"模拟考试"_qs);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.click(u"btnRepeatExam"_qs);
        QVERIFY(p.page()->handedIn());
        MessageBox::takeShown();

        p.m.clickMenu(u"错题练习"_qs);
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
        QCOMPARE(p.index(), 1);
        QCOMPARE(p.m.text(u"btnB"_qs), u"对"_qs);
        for (const char *name : {"btnB", "btnC"})
            QVERIFY2(p.m.find<QPushButton>(QString::fromLatin1(name))->isEnabled(), name);
        p.key(Qt::Key_B);
        QCOMPARE(p.session().current().MyAnswer, u"对"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
    }

    void aHandedInMultipleChoiceIsNotJudgedAgain()
    {
        Practice p([](FixtureBank::Files &f) { // subject four: two multiple choices close the paper
            QJsonArray rows = f.quotas[u"examInfo"_qs].toArray();
            for (int i = 0; i < rows.size(); ++i) {
                QJsonObject row = rows.at(i).toObject();
                if (row[u"chapter"_qs].toInt() != 310) continue;
                row[u"judge"_qs] = 0;
                row[u"multi"_qs] = 2;
                rows[i] = row;
            }
            f.quotas[u"examInfo"_qs] = rows;
            f.quotas[u"paperSize"_qs] = QJsonObject{{u"1"_qs, 12}, {u"3"_qs, 7}};
        });
        QVERIFY(p.m.built());
        IniFile ini(p.m.settingsPath());
        ini.writeString(u"DriverInfo"_qs, u"ID"_qs, u"110101199001011234"_qs);
        ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        p.start(3);
        p.m.w->mockExam()->showResult = [](TfrmExamResult &) {};
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"模拟考试"_qs);
        int multiple = 0;
        for (int i = 1; i <= p.session().count() && !multiple; ++i)
            if (p.session().SubList.at(i).SubFormatID == 3) multiple = i;
        QVERIFY(multiple > 0 && multiple < p.session().count());
        p.jump(multiple);
        const QString right = Codec::CodeToStr(p.session().current().SubAnswer);
        for (QChar letter : right)
            p.answer(u"btn"_qs + letter);
        p.m.click(u"btnOK"_qs);
        QCOMPARE(p.session().current().MyAnswer, right);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.click(u"btnRepeatExam"_qs);
        QVERIFY(p.page()->handedIn());
        MessageBox::takeShown();

        // In the review "确定" neither judges nor moves on, like the four answer buttons.
        p.jump(multiple);
        auto *ok = p.m.find<QPushButton>(u"btnOK"_qs);
        QVERIFY(!ok->isHidden());
        QVERIFY(!ok->isEnabled());
        p.m.click(u"btnOK"_qs);
        QTest::qWait(500);
        QCOMPARE(p.index(), multiple);
        QCOMPARE(p.session().current().MyAnswer, right);
    }

    void multipleChoiceTicksWaitForTheConfirmationInPractice()
    {
        Practice p;
        p.start(3);
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.jump(5); // ABD
        p.answer(u"btnA"_qs);
        p.answer(u"btnB"_qs);
        p.jump(1);
        p.jump(5); // the ticks came back with the question, not judged
        QVERIFY(p.m.find<QCheckBox>(u"cbQuestionA"_qs)->isChecked());
        QVERIFY(p.m.find<QCheckBox>(u"cbQuestionB"_qs)->isChecked());
        QVERIFY(!p.m.find<QCheckBox>(u"cbQuestionD"_qs)->isChecked());
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"AB"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), QString());
        QVERIFY(p.session().current().MyAnswer.isEmpty());
        p.m.click(u"btnOK"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"×"_qs);
        // Shown again, the answer keeps the mark the judging gave it.
        p.jump(1);
        p.jump(5);
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"AB"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"×"_qs);
    }

    void returnConfirmsAMultipleChoiceOnlyAfterItsPress_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void returnConfirmsAMultipleChoiceOnlyAfterItsPress()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const auto k = Qt::Key(key);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        Practice p;
        p.start(3);
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.jump(5); // ABD
        for (Qt::Key letter : {Qt::Key_A, Qt::Key_B, Qt::Key_D})
            p.key(letter);
        // Only a release reaches the page (the press closed a message box): nothing happens.
        QTest::keyRelease(p.page()->sgSubList(), k, mods);
        QVERIFY(p.session().current().MyAnswer.isEmpty());
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), QString());
        p.key(k, mods);
        QCOMPARE(p.session().current().MyAnswer, u"ABD"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        // On a judgement question the key does nothing.
        p.jump(1);
        p.key(k, mods);
        QVERIFY(p.session().current().MyAnswer.isEmpty());
    }

    void examTicksAreTheAnswerOnceTheQuestionIsLeft()
    {
        Practice p(multipleChoicePaper);
        QVERIFY(p.m.built());
        startMockExam(p, 3);
        ExamRun *run = p.m.w->examRun();
        const int first = p.session().count() - 1, last = p.session().count();
        QCOMPARE(p.session().SubList.at(first).SubFormatID, 3);
        QCOMPARE(p.session().SubList.at(last).SubFormatID, 3);
        p.jump(first);
        const QString right = Codec::CodeToStr(p.session().current().SubAnswer);
        const QString oneLetter = right.left(1); // on the way to the right answer
        p.answer(u"btn"_qs + oneLetter);
        QCOMPARE(run->wrongCount(), 0); // a tick is not judged
        QVERIFY(p.session().current().MyAnswer.isEmpty());
        p.jump(1);
        // Left: the ticks are the answer, judged once, shown as answered.
        QCOMPARE(p.session().SubList.at(first).MyAnswer, oneLetter);
        QCOMPARE(run->wrongCount(), 1);
        QCOMPARE(Navigator::cellKind(p.session().SubList, first, 1, p.page()->examRunning()),
                 Navigator::CellKind::Right); // answered, not told apart
        p.jump(first);
        QVERIFY(p.m.find<QCheckBox>(u"cbQuestion"_qs + oneLetter)->isChecked());
        for (QChar letter : right.mid(1))
            p.answer(u"btn"_qs + letter);
        p.m.click(u"btnOK"_qs); // confirmed: now right
        QCOMPARE(run->wrongCount(), 0);
        // Ticks on the question on screen count at hand-in.
        p.jump(last);
        const QString lastRight = Codec::CodeToStr(p.session().current().SubAnswer);
        for (QChar letter : lastRight)
            p.answer(u"btn"_qs + letter);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.click(u"btnRepeatExam"_qs);
        QVERIFY(run->isHandedIn());
        QCOMPARE(p.session().SubList.at(last).MyAnswer, lastRight);
        QCOMPARE(run->score(), 4); // two right multiple choices of 2 points
    }

    void nothingRevealsAnAnswerWhileTheExamRuns()
    {
        Practice p;
        startMockExam(p);
        for (int i = 1; i <= p.session().count(); ++i) { // every answer wrong
            p.session().CurrentIndex = i;
            const QString right = Codec::CodeToStr(p.session().current().SubAnswer);
            p.session().judge(right == u"对" ? u"错"_qs : right == u"A" ? u"B"_qs : u"A"_qs, false);
        }
        p.jump(1);
        auto *tabs = p.m.find<QTabWidget>(u"pcSub"_qs);
        auto *analysis = p.m.find<QTextBrowser>(u"reSubAnalyse"_qs);
        auto *right = p.m.find<QLabel>(u"lblRightAnswer1"_qs);
        auto revealsNothing = [&] {
            QVERIFY(p.page()->examRunning());
            tabs->setCurrentIndex(1); // "试题分析", as a click on it asks
            QCOMPARE(tabs->currentIndex(), 0);
            QVERIFY(analysis->toPlainText().isEmpty());
            QVERIFY(!right->isVisible());
            QVERIFY(right->text().isEmpty());
            QCOMPARE(p.m.text(u"lblSubResultMark"_qs), QString());
            SubListGrid *grid = p.page()->sgSubList();
            grid->viewport()->update();
            QApplication::processEvents();
            const QImage image = grid->viewport()->grab().toImage();
            for (int n = 2; n <= p.session().count(); ++n)
                QVERIFY2(!hasRedText(image, grid->cellRect(n)), qPrintable(QString::number(n)));
        };
        revealsNothing();
        // Nor while the hand-in question is open (its click has disabled the button).
        bool asked = false;
        MessageBox::setQuestionHook([&](const QString &) {
            asked = true;
            revealsNothing();
        });
        MessageBox::queueAnswer(MessageBox::Answer::No);
        p.m.click(u"btnRepeatExam"_qs);
        MessageBox::setQuestionHook(nullptr);
        QVERIFY(asked);
        // After the hand-in the review shows them.
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.click(u"btnRepeatExam"_qs);
        QVERIFY(p.page()->handedIn());
        QVERIFY(right->isVisible());
        tabs->setCurrentIndex(1);
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(!analysis->toPlainText().isEmpty());
    }

    void rightAnswersLeaveTheBookOnlyWhenAsked()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.answer(u"btnC"_qs); // 1 wrong
        p.answer(u"btnB"_qs); // then right, "答对自动删除" off: stays
        QVERIFY(p.session().current().WrongMark);
        p.m.clickMenu(u"错题练习"_qs);
        QCOMPARE(p.session().count(), 1);
        auto *n1 = p.m.find<QAction>(u"N1"_qs);
        QVERIFY(n1->isCheckable() && !n1->isChecked());
        n1->trigger();
        p.answer(u"btnB"_qs);
        QVERIFY(!p.session().current().WrongMark);
        p.m.clickMenu(u"错题练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"没有相关试题，请重新选择！"_qs});
    }

    void keysAnswerAndMove()
    {
        Practice p;
        p.start(); // no "Keyboard" section: every configurable key is unset
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.key(Qt::Key_A); // judgement: "A" is hidden, the key does nothing
        p.key(Qt::Key_D);
        p.key(Qt::Key_Left); // first question: nothing before it
        QCOMPARE(p.index(), 1);
        QVERIFY(p.session().current().MyAnswer.isEmpty());
        p.key(Qt::Key_B);
        QCOMPARE(p.session().current().MyAnswer, u"对"_qs);
        p.key(Qt::Key_Right);
        QCOMPARE(p.index(), 2);
        p.key(Qt::Key_Space); // an unset key adds no key: the space bar does not go back
        QCOMPARE(p.index(), 2);
        p.key(Qt::Key_C);
        QCOMPARE(p.session().current().MyAnswer, u"错"_qs);
        p.key(Qt::Key_Plus, Qt::KeypadModifier);
        p.key(Qt::Key_Down);
        QCOMPARE(p.index(), 4);
        p.key(Qt::Key_B); // a choice question: B answers "B"
        QCOMPARE(p.session().current().MyAnswer, u"B"_qs);
        p.key(Qt::Key_Minus);
        QCOMPARE(p.index(), 3);
        // Holding a key acts once, when it is released.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(p.page()->sgSubList(), &repeat);
        QCOMPARE(p.index(), 3);
        // With another page on show no key acts.
        p.m.clickMenu(u"题库选择"_qs);
        QTest::keyRelease(p.m.w->bankSelectPage(), Qt::Key_Right);
        QCOMPARE(p.index(), 3);

        // Saved keys act at once.
        p.m.clickMenu(u"键盘设置"_qs);
        p.m.click(u"btnKeyRecover"_qs);
        p.m.click(u"btnKeySave"_qs);
        p.m.clickMenu(u"顺序练习"_qs);
        MessageBox::takeShown();
        QCOMPARE(p.index(), 3);               // resumed at the first unanswered question
        p.key(Qt::Key_4, Qt::KeypadModifier); // "对"
        QCOMPARE(p.session().current().MyAnswer, u"对"_qs);
        p.key(Qt::Key_PageDown);
        QCOMPARE(p.index(), 4);
        p.key(Qt::Key_9, Qt::KeypadModifier); // "C"
        QCOMPARE(p.session().current().MyAnswer, u"C"_qs);
        p.key(Qt::Key_4, Qt::KeypadModifier); // "对" applies to judgement questions only
        QCOMPARE(p.session().current().MyAnswer, u"C"_qs);
        p.key(Qt::Key_PageUp);
        QCOMPARE(p.index(), 3);
    }

    void navigatorCellColours()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.answer(u"btnB"_qs); // 1 right
        p.jump(2);
        p.answer(u"btnB"_qs); // 2 wrong
        p.jump(4);
        SubListGrid *grid = p.page()->sgSubList();
        QApplication::processEvents();
        QImage image = grid->viewport()->grab().toImage();
        const QColor moneyGreen(192, 220, 192), skyBlue(166, 202, 240);
        QCOMPARE(pixel(image, grid->cellRect(1)), moneyGreen);
        QCOMPARE(pixel(image, grid->cellRect(2)), moneyGreen);
        QCOMPARE(pixel(image, grid->cellRect(3)), QColor(Qt::white));
        QCOMPARE(pixel(image, grid->cellRect(4)), skyBlue);
        QCOMPARE(pixel(image, grid->cellRect(7)), grid->palette().color(QPalette::Base));
        QVERIFY(hasRedText(image, grid->cellRect(2)));
        QVERIFY(!hasRedText(image, grid->cellRect(1)));
        QCOMPARE(grid->columnWidth(), (grid->width() - 25) / 15); // the one row fits

        // While a mock exam runs a wrong answer is not told apart.
        p.page()->SetModeLayout(u"模拟考试"_qs);
        p.m.w->examRun()->begin();
        p.m.w->examRun()->timer()->stop();
        QApplication::processEvents();
        image = grid->viewport()->grab().toImage();
        QCOMPARE(pixel(image, grid->cellRect(2)), moneyGreen);
        QVERIFY(!hasRedText(image, grid->cellRect(2)));
        p.m.w->examRun()->end();
        p.page()->SetModeLayout(u"顺序练习"_qs);

        // A click past the last number disables answering and moving until a number is clicked.
        p.jump(7);
        const QStringList jumpButtons{u"btnA"_qs,        u"btnB"_qs,         u"btnC"_qs,
                                      u"btnD"_qs,        u"btnLast"_qs,      u"btnNext"_qs,
                                      u"btnSetError"_qs, u"btnHintResult"_qs};
        for (const QString &b : jumpButtons)
            QVERIFY2(!p.m.find<QPushButton>(b)->isEnabled(), qPrintable(b));
        QCOMPARE(p.index(), 4);
        QApplication::processEvents();
        QCOMPARE(pixel(grid->viewport()->grab().toImage(), grid->cellRect(7)), skyBlue);
        p.jump(3);
        QCOMPARE(p.index(), 3);
        for (const QString &b : jumpButtons)
            QVERIFY2(p.m.find<QPushButton>(b)->isEnabled(), qPrintable(b));
    }

    void progressBarJumps()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        auto *bar = p.m.find<PlanBar>(u"pbPlan"_qs);
        QCOMPARE(bar->maximum(), 6);
        QCOMPARE(bar->value(), 1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(0, 5)); // index 0: nothing
        QCOMPARE(p.index(), 1);
        QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(bar->width() - 1, 5));
        QCOMPARE(p.index(), 5); // the pointer never reaches the full width
        QCOMPARE(bar->value(), 5);
        QVERIFY(p.question().startsWith(u"5、 "_qs));
    }

    void theAnswerIsShownAndHidden()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        auto *right = p.m.find<QLabel>(u"lblRightAnswer1"_qs);
        auto *tabs = p.m.find<QTabWidget>(u"pcSub"_qs);
        QCOMPARE(p.m.text(u"btnHintResult"_qs), u"显示答案"_qs);
        QVERIFY(!right->isVisible());
        p.m.click(u"btnHintResult"_qs);
        QVERIFY(right->isVisible() && p.m.find<QLabel>(u"lbl2"_qs)->isVisible());
        QCOMPARE(right->text(), u"对"_qs);
        QCOMPARE(p.m.text(u"btnHintResult"_qs), u"隐藏答案"_qs);
        QCOMPARE(tabs->currentWidget()->objectName(), u"ts2"_qs);
        QVERIFY(p.m.find<QTextBrowser>(u"reSubAnalyse"_qs)
                    ->toPlainText()
                    .contains(u"试题1010001的分析"_qs));
        p.m.click(u"btnNext"_qs); // moving keeps it shown
        QVERIFY(right->isVisible());
        QCOMPARE(right->text(), u"错"_qs);
        tabs->setCurrentIndex(0); // the question list hides it
        QVERIFY(!right->isVisible());
        QCOMPARE(p.m.text(u"btnHintResult"_qs), u"显示答案"_qs);
        tabs->setCurrentIndex(1);
        QVERIFY(right->isVisible());
        // A new mode hides it again.
        p.m.clickMenu(u"随机练习"_qs);
        QVERIFY(!right->isVisible());
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void picturesAndAnimations()
    {
        Practice p([](FixtureBank::Files &f) {
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            for (int i = 0; i < qs.size(); ++i) {
                QJsonObject q = qs.at(i).toObject();
                const int id = q[u"id"_qs].toInt();
                if (id == 1010001) {
                    q[u"explainPic"_qs] = u"q101_blocked_junction"_qs;
                    q[u"explainPicType"_qs] = u"jpg"_qs;
                } else if (id == 1010004) {
                    q[u"pic"_qs] = u"q101_mountain_road"_qs;
                    q[u"picType"_qs] = u"JPG"_qs; // loaded lower-cased
                } else if (id == 1010005) {
                    q[u"pic"_qs] = u"q101_turning"_qs;
                    q[u"picType"_qs] = u"swf"_qs;
                }
                qs[i] = q;
            }
            f.questions[u"questions"_qs] = qs;
        });
        QVERIFY(p.m.built());
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        auto *panel = p.m.find<QWidget>(u"pnlSubPic"_qs);
        auto *picture = p.m.find<QLabel>(u"imgSubPic"_qs);
        auto *movie = p.m.find<QWidget>(u"sfSubMovie"_qs);
        QVERIFY(panel->isHidden());
        // The explanation holds its picture; the extracted file is gone.
        const QTextDocument *doc = p.m.find<QTextBrowser>(u"reSubAnalyse"_qs)->document();
        bool image = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                image = image || it.fragment().charFormat().isImageFormat();
        QVERIFY(image);
        QVERIFY(doc->toPlainText().startsWith(u"试题1010001的分析。"_qs));
        const QDir temp(Packs::tempFolder());
        QVERIFY(!temp.exists(u"q101_blocked_junction.jpg"_qs));

        p.jump(4);
        QVERIFY(!panel->isHidden() && !picture->isHidden() && movie->isHidden());
        QVERIFY(!picture->pixmap().isNull());
        QVERIFY(!p.page()->subPicture().isNull());
        QVERIFY(!temp.exists(u"q101_mountain_road.jpg"_qs)); // deleted right after loading
        QSignalSpy clicked(p.page(), &PracticePage::subPictureClicked);
        // The click opens the enlarged picture with a copy of it; a click on it closes it.
        QSize enlarged;
        QTimer::singleShot(0, [&] {
            auto *big = qobject_cast<TfrmBigPic *>(QApplication::activeModalWidget());
            if (!big) return;
            enlarged = big->imgSubPic()->pixmap().size();
            QTest::mouseClick(big->imgSubPic(), Qt::LeftButton);
        });
        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(enlarged, p.page()->subPicture().size());
        QVERIFY(!QApplication::activeModalWidget());

        p.jump(5); // an animation: the player, not the picture
        QVERIFY(!panel->isHidden() && picture->isHidden() && !movie->isHidden());
        // The animation plays again enlarged, each time it is clicked.
        for (int time = 0; time < 2; ++time) {
            bool played = false;
            QTimer::singleShot(0, [&] {
                auto *big = qobject_cast<TfrmBigPic *>(QApplication::activeModalWidget());
                if (!big) return;
                played = !big->sfSubMovie()->isHidden() && big->imgSubPic()->isHidden();
                QTest::mouseClick(big->sfSubMovie(), Qt::LeftButton);
            });
            QTest::mouseClick(movie, Qt::LeftButton);
            QVERIFY(played);
            QVERIFY(!QApplication::activeModalWidget());
        }
        p.jump(6); // no picture: the whole panel goes
        QVERIFY(panel->isHidden());
    }

    // Pictures that came with an imported bank, from the database: WebP for the question,
    // WebP turned PNG for the explanation.
    void picturesStoredWithTheBank()
    {
        auto webp = [](QColor colour) {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(colour);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "WEBP");
            return bytes;
        };
        Practice p([&](FixtureBank::Files &f) {
            f.pictures.insert(u"road.webp"_qs, webp(Qt::darkGreen));
            f.pictures.insert(u"note.webp"_qs, webp(Qt::darkBlue));
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            QJsonObject first = qs.at(0).toObject(), fourth = qs.at(3).toObject();
            first[u"explainPic"_qs] = u"note.webp"_qs;
            fourth[u"pic"_qs] = u"road.webp"_qs;
            qs[0] = first;
            qs[3] = fourth;
            f.questions[u"questions"_qs] = qs;
        });
        QVERIFY(p.m.built());
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        const QTextDocument *doc = p.m.find<QTextBrowser>(u"reSubAnalyse"_qs)->document();
        bool image = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                image = image || it.fragment().charFormat().isImageFormat();
        QVERIFY(image);
        p.jump(4);
        auto *picture = p.m.find<QLabel>(u"imgSubPic"_qs);
        QVERIFY(!picture->isHidden() && !picture->pixmap().isNull());
        QCOMPARE(QColor(p.page()->subPicture().toImage().pixel(5, 5)).green() > 80, true);
        const QDir temp(Packs::tempFolder());
        QVERIFY(!temp.exists(u"road.webp"_qs) && !temp.exists(u"note.png"_qs));
    }

    void theoryMenuBranches_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("address");
        QTest::newRow("chapters") << u"章节练习"_qs << u"tsList"_qs << u"章节练习"_qs << QString();
        QTest::newRow("special") << u"强化练习"_qs << u"tsFilterTest"_qs << u"强化练习"_qs
                                 << QString();
        QTest::newRow("simulation")
            << u"仿真考试"_qs << u"tsMockExam"_qs << u"仿真考试"_qs << QString();
        QTest::newRow("keys") << u"键盘设置"_qs << u"tsKeyboardSet"_qs << u"随机练习"_qs
                              << QString();
        QTest::newRow("bank") << u"题库选择"_qs << u"tsSelectCarType"_qs << u"随机练习"_qs
                              << QString();
        QTest::newRow("game") << u"学车游戏"_qs << u"tsMainPage"_qs << u"随机练习"_qs
                              << u"StudyGameURL"_qs;
        QTest::newRow("video") << u"学车视频"_qs << u"tsMainPage"_qs << u"随机练习"_qs
                               << u"VideoTeachURL"_qs;
    }
    void theoryMenuBranches()
    {
        QFETCH(QString, entry);
        Practice p;
        p.start();
        p.m.clickMenu(u"随机练习"_qs);
        QSignalSpy addresses(p.m.w.get(), &TfrmMain::namedURLRequested);
        p.m.clickMenu(entry);
        QTEST(p.m.currentPage(), "page");
        QTEST(p.session().CurrentMode, "mode");
        QFETCH(QString, address);
        QCOMPARE(addresses.size(), address.isEmpty() ? 0 : 1);
        if (!address.isEmpty()) QCOMPARE(addresses.first().first().toString(), address);
        QCOMPARE(p.m.w->menuColumn(1)->selected()->text().trimmed(), entry);
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
    }

    void aRunningMockExamGuardsTheMenu()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.session().CurrentMode = u"模拟考试"_qs;
        p.m.w->examRun()->begin();
        MessageBox::queueAnswer(MessageBox::Answer::No);
        p.m.clickMenu(u"随机练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要退出正在进行的模拟考试？"_qs});
        QCOMPARE(p.session().CurrentMode, u"模拟考试"_qs);
        QVERIFY(p.m.w->examRun()->timer()->isActive());
        QCOMPARE(p.page()->pathTexts().value(1), u"顺序练习（共计6题）"_qs);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"随机练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要退出正在进行的模拟考试？"_qs});
        QCOMPARE(p.session().CurrentMode, u"随机练习"_qs);
        QVERIFY(!p.m.w->examRun()->timer()->isActive());
        QCOMPARE(p.m.find<PathBar>(u"pbMainPath"_qs)->entries(),
                 (QStringList{u"【小车类】"_qs, u"随机练习（共计6题）"_qs}));
    }

    void decliningANewPaperKeepsTheRunningExam()
    {
        Practice p;
        IniFile ini(p.m.settingsPath());
        ini.writeString(u"DriverInfo"_qs, u"ID"_qs, u"110101199001011234"_qs);
        ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        p.start();
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"模拟考试"_qs);
        MessageBox::takeShown();
        QVERIFY(p.page()->examRunning());

        // Leave the exam for a new paper, then decline the learner's details.
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        MessageBox::queueAnswer(MessageBox::Answer::No);
        p.m.clickMenu(u"模拟考试"_qs);
        QCOMPARE(MessageBox::takeShownTexts().value(0), u"是否要退出正在进行的模拟考试？"_qs);
        QCOMPARE(p.session().CurrentMode, u"模拟考试"_qs);
        QVERIFY(p.m.w->examRun()->timer()->isActive());

        // Still an exam: a right answer does not move on, and leaving asks again.
        const QString right = Codec::CodeToStr(p.session().current().SubAnswer);
        p.answer(right == u"对" ? u"btnB"_qs : right == u"错" ? u"btnC"_qs : u"btn"_qs + right);
        QTest::qWait(500);
        QCOMPARE(p.index(), 1);
        MessageBox::queueAnswer(MessageBox::Answer::No);
        p.m.clickMenu(u"随机练习"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要退出正在进行的模拟考试？"_qs});
        QVERIFY(p.page()->examRunning());
    }

    void mockExamAsksForTheLearnerFirst()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"模拟考试"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 QStringList{u"请完整填写学员的身份证号和姓名方可进行模拟考试"_qs});
        QCOMPARE(p.m.w->header()->sectionButton(u"学员信息"_qs)->mark(), 1);

        IniFile ini(p.m.settingsPath());
        ini.writeString(u"DriverInfo"_qs, u"ID"_qs, u"110101199001011234"_qs);
        ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        p.m.ctx->ReadDriverInfo();
        QTest::mouseClick(p.m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        QSignalSpy confirmed(p.m.w->theoryMenu(), &TheoryMenu::mockExamConfirmed);
        MessageBox::queueAnswer(MessageBox::Answer::No);
        p.m.clickMenu(u"模拟考试"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 QStringList{u"确认以下学员信息：\n身份证号：110101199001011234\n姓名：张三\n"
                             u"以上学员信息是否正确？"_qs});
        QCOMPARE(confirmed.size(), 0);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"模拟考试"_qs);
        QCOMPARE(confirmed.size(), 1);
    }

    void questionAreaLayout_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("overflow"); // 1 or 0 where it is certain, -1 otherwise
        const struct
        {
            const char *name;
            int number;
            int overflowSmall;
        } shapes[] = {{"judgement", 1, 0},
                      {"judgement with picture", 2, 0},
                      {"single, short options", 4, 0},
                      {"single, short options, with picture", 7, 0},
                      {"single, four-line options", 5, 1},
                      {"single, four-line options, with picture", 6, 1},
                      {"multiple, long options", 8, -1},
                      {"multiple, long options, with picture", 9, -1}};
        for (const auto &shape : shapes) {
            QTest::addRow("%s, 1020x760", shape.name)
                << shape.number << QSize(1020, 760) << shape.overflowSmall;
            QTest::addRow("%s, 1920x1080", shape.name)
                << shape.number << QSize(1920, 1080) << (shape.overflowSmall == 0 ? 0 : -1);
        }
    }
    void questionAreaLayout()
    {
        QFETCH(int, number);
        QFETCH(QSize, size);
        QFETCH(int, overflow);
        Practice p(questionShapes);
        QVERIFY(p.m.built());
        p.start();
        p.m.w->resize(size);
        QApplication::processEvents();
        p.m.clickMenu(u"顺序练习"_qs);
        p.jump(number == 1 ? 3 : 1); // another shape first
        // Laid out when shown, before any event runs.
        p.jump(number);
        QCOMPARE(p.index(), number);
        checkQuestionArea(p);
        if (QTest::currentTestFailed()) return;
        auto *scroll = p.m.find<QScrollArea>(u"sbQuestion"_qs);
        if (overflow >= 0) QCOMPARE(scroll->verticalScrollBar()->isVisible(), overflow == 1);
        // Laid out again when the window changes size.
        p.m.w->resize(size == QSize(1020, 760) ? QSize(1920, 1080) : QSize(1020, 760));
        QApplication::processEvents();
        checkQuestionArea(p);
        if (QTest::currentTestFailed()) return;
        p.m.w->resize(size);
        QApplication::processEvents();
        checkQuestionArea(p);
    }

    // Before a set is loaded (under the resume question) the area shows no option markers.
    void anEmptyQuestionAreaShowsNoMarkers()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        p.answer(u"btnB"_qs);
        p.m.close();
        p.start();
        bool asked = false;
        MessageBox::setQuestionHook([&](const QString &) {
            asked = true;
            QCOMPARE(p.m.currentPage(), u"tsSubList"_qs);
            QVERIFY(!p.m.find<QWidget>(u"pnlQuestionLeft"_qs)->isVisible());
            QVERIFY(!p.m.find<QWidget>(u"pnlQuestionClient"_qs)->isVisible());
            QVERIFY(!p.m.find<QWidget>(u"pnlSubPic"_qs)->isVisible());
        });
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        p.m.clickMenu(u"顺序练习"_qs);
        MessageBox::setQuestionHook(nullptr);
        QVERIFY(asked);
        QCOMPARE(p.index(), 2);
    }

    void aWrongAnswerShowsTheAnswerWhenAsked()
    {
        Practice p;
        p.start();
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        auto *box = p.m.find<QCheckBox>(u"cbShowAnswerOnWrong"_qs);
        auto *right = p.m.find<QLabel>(u"lblRightAnswer1"_qs);
        auto *tabs = p.m.find<QTabWidget>(u"pcSub"_qs);
        auto *analysis = p.m.find<QTextBrowser>(u"reSubAnalyse"_qs);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), u"答错显示答案"_qs);
        QVERIFY(!box->isChecked()); // off by default
        p.answer(u"btnC"_qs);       // 1: 错, wrong
        QVERIFY(!right->isVisible());
        QCOMPARE(tabs->currentIndex(), 0);

        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(IniFile(p.m.settingsPath()).readString(u"Practice"_qs, u"ShowAnswerOnWrong"_qs),
                 u"1"_qs);
        p.jump(2);
        p.answer(u"btnC"_qs); // 2: 错, right: nothing shows
        QVERIFY(!right->isVisible());
        p.answer(u"btnB"_qs); // now wrong: the answer and the explanation show
        QVERIFY(right->isVisible());
        QCOMPARE(right->text(), u"错"_qs);
        QCOMPARE(p.m.text(u"btnHintResult"_qs), u"隐藏答案"_qs);
        QCOMPARE(tabs->currentWidget()->objectName(), u"ts2"_qs);
        QVERIFY(analysis->toPlainText().contains(u"试题1010002的分析"_qs));
        // For that question only: the next one is back to the answer hidden.
        p.m.click(u"btnNext"_qs);
        QVERIFY(!right->isVisible());
        QCOMPARE(p.m.text(u"btnHintResult"_qs), u"显示答案"_qs);
        QCOMPARE(tabs->currentIndex(), 0);
        // An answer the learner had shown stays shown after moving on.
        p.m.click(u"btnHintResult"_qs);
        p.answer(u"btnC"_qs); // 3: 对, wrong
        QVERIFY(right->isVisible());
        p.m.click(u"btnNext"_qs);
        QVERIFY(right->isVisible());
        QCOMPARE(tabs->currentIndex(), 1);

        // The choice is kept for the next run, and unticking stores 0.
        p.m.close();
        p.start();
        box = p.m.find<QCheckBox>(u"cbShowAnswerOnWrong"_qs);
        QVERIFY(box->isChecked());
        box->setChecked(false);
        QCOMPARE(IniFile(p.m.settingsPath()).readString(u"Practice"_qs, u"ShowAnswerOnWrong"_qs),
                 u"0"_qs);
    }

    void aWrongAnswerShowsNothingInAnExam()
    {
        Practice p;
        IniFile(p.m.settingsPath()).writeInteger(u"Practice"_qs, u"ShowAnswerOnWrong"_qs, 1);
        startMockExam(p);
        auto *box = p.m.find<QCheckBox>(u"cbShowAnswerOnWrong"_qs);
        QVERIFY(box->isChecked());
        QVERIFY(!box->isVisible());
        p.answerWrong();
        QVERIFY(p.page()->examRunning());
        QVERIFY(!p.m.find<QLabel>(u"lblRightAnswer1"_qs)->isVisible());
        QCOMPARE(p.m.find<QTabWidget>(u"pcSub"_qs)->currentIndex(), 0);
        QVERIFY(p.m.find<QTextBrowser>(u"reSubAnalyse"_qs)->toPlainText().isEmpty());
        // Not only empty: "试题分析" cannot be chosen while the exam runs.
        QVERIFY(!p.m.find<QTabWidget>(u"pcSub"_qs)->isTabEnabled(1));
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), QString());

        // A wrong option clicked by its text: recorded, and still nothing shows.
        int single = 0;
        for (int i = 1; i <= p.session().count() && !single; ++i)
            if (p.session().SubList.at(i).SubFormatID == 2) single = i;
        QVERIFY(single > 0);
        p.jump(single);
        const QString wrong =
            Codec::CodeToStr(p.session().current().SubAnswer) == u"A" ? u"B"_qs : u"A"_qs;
        QTest::mouseClick(p.m.find<QLabel>(u"lblQuestion"_qs + wrong), Qt::LeftButton);
        QCOMPARE(p.session().current().MyAnswer, wrong);
        QVERIFY(!p.m.find<QLabel>(u"lblRightAnswer1"_qs)->isVisible());
        QCOMPARE(p.m.find<QTabWidget>(u"pcSub"_qs)->currentIndex(), 0);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), QString());
    }

    // The explanation picture shows whole, without scrolling, and never larger than it is.
    void explanationPictureFitsItsArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("small"); // a picture smaller than any area
        QTest::newRow("large picture, 1020x760") << QSize(1020, 760) << false;
        QTest::newRow("large picture, 1920x1080") << QSize(1920, 1080) << false;
        QTest::newRow("small picture, 1020x760") << QSize(1020, 760) << true;
        QTest::newRow("small picture, 1920x1080") << QSize(1920, 1080) << true;
    }
    void explanationPictureFitsItsArea()
    {
        QFETCH(QSize, size);
        QFETCH(bool, small);
        QImage smallPicture(60, 40, QImage::Format_RGB32);
        smallPicture.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        smallPicture.save(&buffer, "PNG");
        Practice p([&](FixtureBank::Files &f) {
            f.pictures.insert(u"note.png"_qs, png);
            QJsonArray qs = f.questions[u"questions"_qs].toArray();
            QJsonObject first = qs.at(0).toObject();
            first[u"explainPic"_qs] = small ? u"note.png"_qs : u"q101_blocked_junction"_qs;
            if (!small) first[u"explainPicType"_qs] = u"jpg"_qs;
            qs[0] = first;
            f.questions[u"questions"_qs] = qs;
        });
        QVERIFY(p.m.built());
        p.start();
        p.m.w->resize(size);
        QApplication::processEvents();
        p.m.clickMenu(u"顺序练习"_qs);
        p.m.click(u"btnHintResult"_qs);
        QApplication::processEvents();
        auto *analysis = p.m.find<QTextBrowser>(u"reSubAnalyse"_qs);
        QTextImageFormat shown;
        QImage natural;
        for (QTextBlock b = analysis->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    shown = it.fragment().charFormat().toImageFormat();
        if (small) {
            natural = smallPicture;
        } else {
            const QString file = Packs::questionPicture(1, u"q101_blocked_junction"_qs, u"jpg"_qs);
            natural.load(file);
            QFile::remove(file);
        }
        QVERIFY(shown.isValid() && !natural.isNull());
        QVERIFY(!analysis->verticalScrollBar()->isVisible());
        QVERIFY(shown.width() <= analysis->viewport()->width());
        if (small) {
            QCOMPARE(QSize(int(shown.width()), int(shown.height())), QSize(60, 40));
            return;
        }
        QVERIFY(shown.height() <= natural.height());
        if (size == QSize(1020, 760)) QVERIFY(shown.height() < natural.height());
        // The proportions stay (to the pixel).
        QVERIFY(qAbs(shown.width() - natural.width() * shown.height() / natural.height()) <= 1);
    }

    void optionTextAnswersLikeItsButton()
    {
        Practice p;
        p.start(3);
        p.m.clickMenu(u"顺序练习"_qs);
        p.noMoveOn();
        auto clickOption = [&](const char *letter) {
            QTest::mouseClick(p.m.find<QLabel>(u"lblQuestion"_qs + QString::fromLatin1(letter)),
                              Qt::LeftButton);
        };
        p.jump(3); // single choice, C
        QCOMPARE(p.m.find<QLabel>(u"lblQuestionB"_qs)->cursor().shape(), Qt::PointingHandCursor);
        clickOption("B");
        QCOMPARE(p.session().current().MyAnswer, u"B"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"×"_qs);
        clickOption("C");
        QCOMPARE(p.session().current().MyAnswer, u"C"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        // Multiple choice (ABD): texts tick and untick; "确定" judges.
        p.jump(5);
        clickOption("A");
        clickOption("B");
        clickOption("C");
        clickOption("C");
        QCOMPARE(p.m.text(u"lblMyAnswer1"_qs), u"AB"_qs);
        QVERIFY(p.session().current().MyAnswer.isEmpty());
        // A click on the marker counts as one on its text.
        auto *markerD = p.m.find<QCheckBox>(u"cbQuestionD"_qs);
        QTest::mouseClick(markerD->parentWidget(), Qt::LeftButton, {},
                          markerD->geometry().center());
        QVERIFY(markerD->isChecked());
        p.m.click(u"btnOK"_qs);
        QCOMPARE(p.session().current().MyAnswer, u"ABD"_qs);
        QCOMPARE(p.m.text(u"lblSubResultMark"_qs), u"√"_qs);
        // A right-button click is no answer.
        p.jump(4);
        QTest::mouseClick(p.m.find<QLabel>(u"lblQuestionD"_qs), Qt::RightButton);
        QVERIFY(p.session().current().MyAnswer.isEmpty());
    }

    void optionTextIsDeadWhereTheButtonsAre_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("handed in") << u"handed in"_qs;
        QTest::newRow("a number past the set") << u"past the set"_qs;
    }
    void optionTextIsDeadWhereTheButtonsAre()
    {
        QFETCH(QString, state);
        Practice p;
        int number = 4; // single choice
        if (state == u"handed in") {
            startMockExam(p);
            MessageBox::queueAnswer(MessageBox::Answer::Yes);
            p.m.click(u"btnRepeatExam"_qs);
            QVERIFY(p.page()->handedIn());
            number = 0;
            for (int i = 1; i <= p.session().count() && !number; ++i)
                if (p.session().SubList.at(i).SubFormatID == 2) number = i;
            p.jump(number);
        } else {
            p.start();
            p.m.clickMenu(u"顺序练习"_qs);
            p.jump(number);
            p.jump(7);
        }
        QCOMPARE(p.index(), number);
        QVERIFY(!p.m.find<QPushButton>(u"btnA"_qs)->isEnabled());
        const QString before = p.session().current().MyAnswer;
        QCOMPARE(p.m.find<QLabel>(u"lblQuestionA"_qs)->cursor().shape(), Qt::ArrowCursor);
        for (const char *letter : {"A", "B", "C", "D"})
            QTest::mouseClick(p.m.find<QLabel>(u"lblQuestion"_qs + QString::fromLatin1(letter)),
                              Qt::LeftButton);
        QCOMPARE(p.session().current().MyAnswer, before);
        QCOMPARE(p.index(), number);
    }
};

QTEST_MAIN(TestPracticePage)
#include "test_practicepage.moc"
