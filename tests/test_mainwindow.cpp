#include "common/MainWindow.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "exams/ExamRun.h"
#include "ui/ScaledPicture.h"
#include "practice/BankSelectPage.h"
#include "practice/PracticePage.h"
#include "shell/HeaderPanel.h"
#include "shell/KeyRowsPanel.h"
#include "shell/MenuColumn.h"
#include "shell/SectionButton.h"
#include "shell/TfrmKeyboardSet.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

QString setting(const MainWindow &m, const QString &key)
{
    return IniFile(m.settingsPath()).readString(u"DriverInfo"_qs, key);
}

QColor textColour(QWidget *w)
{
    return w->palette().color(QPalette::WindowText);
}

const QColor Chosen(0, 128, 255);

void enter(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBox::takeShown(); }

    void firstRunWritesTheDefaultSelectionAndOpensTheHomePage()
    {
        MainWindow m;
        QVERIFY(m.built());
        QVERIFY(!QFileInfo::exists(m.settingsPath()));
        m.start();
        QCOMPARE(setting(m, u"SubCarTypeID"_qs), u"1"_qs);
        QCOMPARE(setting(m, u"SubCarTypeName"_qs), u"小车类"_qs);
        QCOMPARE(setting(m, u"SubCarTypeDesc"_qs), u"C1/C2/C3/C4/C5"_qs);
        QCOMPARE(setting(m, u"SubSubID"_qs), u"1"_qs);
        QCOMPARE(setting(m, u"SubAreaID"_qs), u"1"_qs);
        QCOMPARE(setting(m, u"SubAreaName"_qs), u"全国通用"_qs);
        QCOMPARE(m.w->windowTitle(),
                 u"Tolvane2013 V9.25  （小车类C1/C2/C3/C4/C5）【全国通用】【科目一】"_qs);
        // Without a school the window opens on "首页": no left column, the home page.
        QCOMPARE(m.currentPage(), u"tsMainPage"_qs);
        QVERIFY(m.find<QWidget>(u"pnlLeft"_qs)->isHidden());
        SectionButton *home = m.w->header()->sectionButton(u"首页"_qs);
        QCOMPARE(home->mark(), 1);
        QCOMPARE(home->pictureName(), u"WebSchool2"_qs);
        QCOMPARE(m.w->header()->sectionButton(u"理论学习"_qs)->pictureName(), u"TheoryStudy1"_qs);
        QVERIFY(!m.w->header()->imgHead()->pixmap().isNull()); // the skin picture "Head"
        QVERIFY(!m.find<ScaledPicture>(u"imgMainPage"_qs)->pixmap().isNull()); // the home picture
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
    }

    void aSchoolOpensTheLearnerSection()
    {
        MainWindow m;
        IniFile(m.settingsPath()).writeString(u"DriverInfo"_qs, u"SchoolName"_qs, u"平安驾校"_qs);
        m.start();
        QCOMPARE(m.w->header()->sectionButton(u"学员信息"_qs)->mark(), 1);
        QCOMPARE(m.w->pcMenu()->currentWidget()->objectName(), u"tsMenu3"_qs);
        QCOMPARE(m.w->menuColumn(3)->selected()->objectName(), u"tb3c"_qs); // " 驾校首页"
        QVERIFY(!m.find<QWidget>(u"pnlLeft"_qs)->isHidden());
        // No home page of its own: the home picture, and no box at every start.
        QCOMPARE(m.currentPage(), u"tsMainPage"_qs);
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
    }

    void schoolHomePageNeedsASchool()
    {
        MainWindow m;
        m.start();
        m.w->ShowSection(u"学员信息"_qs);
        const QString before = m.currentPage();
        MessageBox::takeShownTexts();
        QVERIFY(m.w->clickEntry(u"驾校首页"_qs));
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"请在个人信息中设置所属驾校！"_qs});
        QCOMPARE(m.currentPage(), before);
    }

    void choicesAreStoredAndAppliedAtTheNextStart()
    {
        MainWindow m;
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        QCOMPARE(m.currentPage(), u"tsSelectCarType"_qs);
        m.click(u"rbSelCarType2"_qs);
        m.click(u"rbSelSub3"_qs);
        m.click(u"rbSelArea3"_qs);
        QCOMPARE(setting(m, u"SubCarTypeName"_qs), u"货车类"_qs);
        QCOMPARE(setting(m, u"SubCarTypeDesc"_qs), u"B2/A2"_qs);
        QCOMPARE(setting(m, u"SubSubID"_qs), u"3"_qs);
        QCOMPARE(setting(m, u"SubAreaName"_qs), u"北京"_qs);
        QCOMPARE(m.ctx->DriverInfo.SubAreaID, 3); // at once for every later query

        m.close();
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->image(), Qt::LeftButton);
        BankSelectPage *page = m.w->bankSelectPage();
        QVERIFY(page->carTypeButton(2)->isChecked());
        QVERIFY(page->subjectButton(3)->isChecked());
        QVERIFY(page->areaButton(3)->isChecked());
        QCOMPARE(textColour(page->carTypeButton(2)), Chosen);
        QCOMPARE(textColour(page->carTypeButton(1)), QColor(Qt::gray));
        QCOMPARE(textColour(m.find<QLabel>(u"lblSel2a"_qs)), QColor(Qt::red));
        QCOMPARE(textColour(m.find<QLabel>(u"lblSel2b"_qs)), QColor(Qt::black));
        QCOMPARE(textColour(m.find<QLabel>(u"lblSel1b"_qs)), QColor(Qt::gray));
        QVERIFY(page->subjectButton(3)->font().bold() && !page->subjectButton(1)->font().bold());
        QCOMPARE(textColour(m.find<QLabel>(u"lblSelSubHint3"_qs)), QColor(Qt::black));
        QVERIFY(page->areaButton(3)->font().bold() && !page->areaButton(1)->font().bold());
        QCOMPARE(textColour(page->areaButton(3)), Chosen);
        QCOMPARE(textColour(page->areaButton(4)), QColor(Qt::gray));
        // "科目四": one count, the same in all three labels (chapters 309 and 310: 12).
        QCOMPARE(m.text(u"lblSel1a"_qs), u"12题"_qs);
        QCOMPARE(m.text(u"lblSel2a"_qs), u"12题"_qs);
        QCOMPARE(m.text(u"lblSel3a"_qs), u"12题"_qs);
        m.click(u"rbSelSub1"_qs);
        QCOMPARE(m.text(u"lblSel1a"_qs), u"16题"_qs); // chapters 101 and 103
    }

    void reopeningWithUnchangedSettingsWritesNothing()
    {
        MainWindow m;
        m.start();
        const QByteArray before = [&] {
            QFile f(m.settingsPath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QFile::remove(m.settingsPath()); // any write would bring it back
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        // ReadDriverInfo now reads first-run defaults, which are the choices on screen.
        QVERIFY(!QFileInfo::exists(m.settingsPath()));
        QVERIFY(!before.isEmpty());
    }

    void regionOutsideTheTableLeavesAllRegionsOff_data()
    {
        QTest::addColumn<int>("area");
        QTest::newRow("0") << 0;
        QTest::newRow("33") << 33;
    }
    void regionOutsideTheTableLeavesAllRegionsOff()
    {
        QFETCH(int, area);
        MainWindow m;
        IniFile(m.settingsPath()).writeInteger(u"DriverInfo"_qs, u"SubAreaID"_qs, area);
        m.start();
        for (int tag = 1; tag <= 32; ++tag)
            QVERIFY(!m.w->bankSelectPage()->areaButton(tag)->isChecked());
        QCOMPARE(setting(m, u"SubAreaID"_qs), QString::number(area));
    }

    void sectionsShowTheirMenuAndPage_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("byLabel");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("leftShown");
        for (bool label : {false, true}) {
            const char *how = label ? "label" : "picture";
            QTest::addRow("首页 %s", how)
                << u"首页"_qs << label << QString() << u"tsMainPage"_qs << false;
            QTest::addRow("理论学习 %s", how)
                << u"理论学习"_qs << label << u"tsMenu1"_qs << u"tsSelectCarType"_qs << true;
            QTest::addRow("驾考课堂 %s", how)
                << u"驾考课堂"_qs << label << u"tsMenu2"_qs << u"tsList"_qs << true;
            QTest::addRow("学员信息 %s", how)
                << u"学员信息"_qs << label << u"tsMenu3"_qs << u"tsEmpInfo"_qs << true;
        }
    }
    void sectionsShowTheirMenuAndPage()
    {
        QFETCH(QString, section);
        QFETCH(bool, byLabel);
        QFETCH(QString, menu);
        QFETCH(QString, page);
        QFETCH(bool, leftShown);
        MainWindow m;
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"学员信息"_qs)->label(), Qt::LeftButton);
        SectionButton *b = m.w->header()->sectionButton(section);
        QTest::mouseClick(byLabel ? b->label() : b->image(), Qt::LeftButton);
        QCOMPARE(m.currentPage(), page);
        QCOMPARE(!m.find<QWidget>(u"pnlLeft"_qs)->isHidden(), leftShown);
        if (leftShown) QCOMPARE(m.w->pcMenu()->currentWidget()->objectName(), menu);
        for (SectionButton *other : m.w->header()->sectionButtons()) {
            QCOMPARE(other->mark(), other == b ? 1 : 0);
            QCOMPARE(other->pictureName(), other->prefix() + (other == b ? u"2"_qs : u"1"_qs));
        }
    }

    void hoverChangesOnlyUnmarkedSections()
    {
        MainWindow m;
        m.start(); // "首页" is marked
        SectionButton *home = m.w->header()->sectionButton(u"首页"_qs);
        SectionButton *theory = m.w->header()->sectionButton(u"理论学习"_qs);
        enter(theory);
        QCOMPARE(theory->pictureName(), u"TheoryStudy3"_qs);
        QVERIFY(!theory->image()->pixmap().isNull());
        leave(theory);
        QCOMPARE(theory->pictureName(), u"TheoryStudy1"_qs);
        enter(home);
        QCOMPARE(home->pictureName(), u"WebSchool2"_qs);
        leave(home);
        QCOMPARE(home->pictureName(), u"WebSchool2"_qs);
    }

    void aRunningMockExamGuardsTheHeader()
    {
        MainWindow m;
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        m.w->practice().CurrentMode = u"模拟考试"_qs;
        QTimer *clock = m.w->examRun()->timer();
        m.w->examRun()->begin(); // a running exam, as the mock exam starts one
        MessageBox::queueAnswer(MessageBox::Answer::No);
        QTest::mouseClick(m.w->header()->sectionButton(u"驾考课堂"_qs)->label(), Qt::LeftButton);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要退出正在进行的模拟考试？"_qs});
        QCOMPARE(m.currentPage(), u"tsSelectCarType"_qs);
        QVERIFY(clock->isActive());
        QCOMPARE(m.w->practice().CurrentMode, u"模拟考试"_qs);

        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        QTest::mouseClick(m.w->header()->sectionButton(u"驾考课堂"_qs)->label(), Qt::LeftButton);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"是否要退出正在进行的模拟考试？"_qs});
        QVERIFY(m.w->practice().CurrentMode.isEmpty());
        QVERIFY(!clock->isActive());
        QCOMPARE(m.currentPage(), u"tsList"_qs);
        QCOMPARE(m.w->menuColumn(2)->selected()->text(), u" 交通法规"_qs);
    }

    void leavingAPageStopsTheExamClock()
    {
        MainWindow m;
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        QSignalSpy leaving(m.w.get(), &TfrmMain::pageLeaving);
        QTimer *clock = m.w->examRun()->timer();
        clock->start();
        m.clickMenu(u"键盘设置"_qs);
        QVERIFY(!clock->isActive());
        QCOMPARE(leaving.size(), 1);
        m.clickMenu(u"题库选择"_qs);
        QCOMPARE(leaving.size(), 2);
        QCOMPARE(m.w->menuColumn(1)->selected()->objectName(), u"tb1a"_qs);
        QVERIFY(m.find<QToolButton>(u"tb1i"_qs)->isHidden()); // " 模拟驾驶" never shows
    }

    void menuEntriesOpenTheirPagesThroughTheTable_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("page");
        QTest::newRow("交通法规") << u"驾考课堂"_qs << u"交通法规"_qs << u"tsList"_qs;
        QTest::newRow("交警手势") << u"驾考课堂"_qs << u"交警手势"_qs << u"tsShowImage"_qs;
        QTest::newRow("考试指南") << u"驾考课堂"_qs << u"考试指南"_qs << u"tsList"_qs;
        QTest::newRow("个人信息") << u"学员信息"_qs << u"个人信息"_qs << u"tsEmpInfo"_qs;
        QTest::newRow("我的成绩") << u"学员信息"_qs << u"我的成绩"_qs << u"tsGradeQuery"_qs;
    }
    void menuEntriesOpenTheirPagesThroughTheTable()
    {
        QFETCH(QString, section);
        QFETCH(QString, caption);
        QFETCH(QString, page);
        MainWindow m;
        // "我的成绩" opens only for a learner with a name and an identity number.
        IniFile(m.settingsPath())
            .writeStrings(u"DriverInfo"_qs,
                          {{u"Name"_qs, u"王小明"_qs}, {u"ID"_qs, u"E12345678"_qs}});
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(section)->label(), Qt::LeftButton);
        // A page put in by name is the one its entry opens.
        auto *replacement = new QWidget;
        m.w->setPage(page, replacement);
        QVERIFY(m.w->clickEntry(caption));
        QCOMPARE(m.w->pcMain()->currentWidget(), replacement);
        QCOMPARE(m.currentPage(), page);
        QCOMPARE(m.w->menuColumn(section == u"驾考课堂" ? 2 : 3)->selected(),
                 m.w->menuEntryButton(u" "_qs + caption));
    }

    void aCaptionNoEntryHasIsReported()
    {
        MainWindow m;
        m.start();
        const QString before = m.currentPage();
        QTest::ignoreMessage(QtWarningMsg, "no menu entry 随即练习");
        QVERIFY(!m.w->clickEntry(u"随即练习"_qs));
        QCOMPARE(m.currentPage(), before);
        QVERIFY(!m.w->menuEntryButton(u"随即练习"_qs));
    }

    void theWindowFollowsADragOnTheHeader()
    {
        MainWindow m;
        m.start();
        m.w->move(100, 100);
        const QPoint before = m.w->pos();
        QLabel *head = m.w->header()->imgHead();
        const QPoint at(600, 40);
        QTest::mousePress(head, Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 20)),
                         QPointF(head->mapToGlobal(at + QPoint(30, 20))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(head, &move);
        QTest::mouseRelease(head, Qt::LeftButton, {}, at + QPoint(30, 20));
        QCOMPARE(m.w->pos(), before + QPoint(30, 20));
        // A press on a section button does not drag.
        QTest::mousePress(m.w->header()->sectionButton(u"学员信息"_qs)->image(), Qt::LeftButton);
        QCOMPARE(m.w->pos(), before + QPoint(30, 20));
    }

    void keySettingsPage()
    {
        MainWindow m;
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        m.clickMenu(u"键盘设置"_qs);
        QCOMPARE(m.currentPage(), u"tsKeyboardSet"_qs);
        const QStringList lists{u"cbKeyA"_qs,    u"cbKeyB"_qs,     u"cbKeyC"_qs,
                                u"cbKeyD"_qs,    u"cbKeyRight"_qs, u"cbKeyWrong"_qs,
                                u"cbKeyLast"_qs, u"cbKeyNext"_qs};
        for (const QString &name : lists) // no "Keyboard" section: nothing chosen
            QCOMPARE(m.find<QComboBox>(name)->currentIndex(), -1);
        QCOMPARE(m.find<QComboBox>(u"cbKeyA"_qs)->itemText(9), u"Number 9"_qs);
        QCOMPARE(m.find<QComboBox>(u"cbKeyNext"_qs)->itemText(1), u"PageDown"_qs);

        m.click(u"btnKeySave"_qs); // empty answer lists compare equal
        const auto refused = MessageBox::takeShown();
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().kind, MessageBox::Kind::Warning);
        QCOMPARE(refused.first().text, u"热键不能相同，请重新设置！"_qs);
        QVERIFY(IniFile(m.settingsPath()).readString(u"Keyboard"_qs, u"A"_qs).isEmpty());

        m.click(u"btnKeyRecover"_qs);
        QVERIFY(IniFile(m.settingsPath())
                    .readString(u"Keyboard"_qs, u"A"_qs)
                    .isEmpty());                                // stores nothing
        m.find<QComboBox>(u"cbKeyNext"_qs)->setCurrentIndex(0); // both on PageUp
        m.click(u"btnKeySave"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"热键不能相同，请重新设置！"_qs});
        QCOMPARE(m.find<QComboBox>(u"cbKeyNext"_qs)->currentIndex(), 0); // lists unchanged

        m.click(u"btnKeyRecover"_qs);
        m.find<QComboBox>(u"cbKeyA"_qs)->setCurrentIndex(4); // the digit of "对" too: allowed
        m.click(u"btnKeySave"_qs);
        QVERIFY(MessageBox::takeShownTexts().isEmpty());
        QCOMPARE(m.currentPage(), u"tsKeyboardSet"_qs); // the page stays
        const IniFile ini(m.settingsPath());
        const QStringList keys{u"A"_qs,     u"B"_qs,     u"C"_qs,    u"D"_qs,
                               u"Right"_qs, u"Wrong"_qs, u"Last"_qs, u"Next"_qs};
        const QList<int> expected{4, 8, 9, 5, 4, 6, 0, 1};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(ini.readInteger(u"Keyboard"_qs, keys.at(i), -1), expected.at(i));
        QCOMPARE(m.w->keys().A, 4);

        // Leaving without saving discards the working copy.
        m.find<QComboBox>(u"cbKeyA"_qs)->setCurrentIndex(1);
        m.clickMenu(u"题库选择"_qs);
        m.clickMenu(u"键盘设置"_qs);
        QCOMPARE(m.find<QComboBox>(u"cbKeyA"_qs)->currentIndex(), 4);
    }

    void keySettingsDialogClosesWhenSaved()
    {
        MainWindow m;
        m.start();
        QPointer<TfrmKeyboardSet> dialog = new TfrmKeyboardSet(*m.ctx, m.w->keys(), m.w.get());
        dialog->show();
        QCOMPARE(dialog->size(), QSize(455, 440));
        QCOMPARE(dialog->windowTitle(), u"键盘设置"_qs);
        QCOMPARE(dialog->rows()->list(0)->currentIndex(), -1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnSave"_qs), Qt::LeftButton);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"热键不能相同，请重新设置！"_qs});
        QVERIFY(dialog && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnRecover"_qs), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnSave"_qs), Qt::LeftButton);
        QTRY_VERIFY(!dialog); // closed and freed
        QCOMPARE(m.w->keys().Wrong, 6);
        QCOMPARE(IniFile(m.settingsPath()).readInteger(u"Keyboard"_qs, u"Next"_qs, -1), 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
