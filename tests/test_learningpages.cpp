// Chapter and special practice, the list page and the driving class browser.
#include "common/FixtureBank.h"
#include "common/MainWindow.h"
#include "common/PracticeContext.h"
#include "core/AppContext.h"
#include "core/Codec.h"
#include "core/DriverInfo.h"
#include "core/MessageBox.h"
#include "core/TdmMain.h"
#include "ui/AnimationPlayer.h"
#include "media/ListPage.h"
#include "media/MaterialLayout.h"
#include "practice/ChapterPractice.h"
#include "practice/PracticePage.h"
#include "shell/LearningPages.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

using namespace MaterialLayout;

namespace {

// The fixture with surplus questions beside the loaded ones: a judgement ("错") and a single
// choice in 101, a judgement ("对") in 203; one judgement of 101 is hard.
void withSurplus(FixtureBank::Files &f)
{
    QJsonArray qs;
    for (const QJsonValue &v : f.questions[u"questions"_qs].toArray()) {
        QJsonObject q = v.toObject();
        if (q[u"id"_qs].toInt() == 1010003) q[u"difficulty"_qs] = 3;
        qs.append(q);
    }
    for (QJsonObject q : {FixtureBank::question(1010101, 101, u"judge"_qs, u"错"_qs),
                          FixtureBank::question(1010102, 101, u"single"_qs, u"B"_qs),
                          FixtureBank::question(2030101, 203, u"judge"_qs, u"对"_qs)}) {
        q[u"surplus"_qs] = true;
        qs.append(q);
    }
    f.questions[u"questions"_qs] = qs;
}

QList<TDirectoryList> entries(int n, const QString &section = u"交通法规"_qs)
{
    QList<TDirectoryList> list;
    for (int i = 0; i < n; ++i)
        list.append({QStringLiteral("条目%1").arg(i), section, i + 1});
    return list;
}

TDriverInfo bank(int subject, int car, int area)
{
    TDriverInfo d;
    d.SubSubID = subject;
    d.SubCarTypeID = car;
    d.SubAreaID = area;
    d.SubCarTypeName = u"小车类"_qs;
    return d;
}

} // namespace

class TestLearningPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { MessageBox::setRecording(true); }

    void textListRows_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("height");
        QTest::newRow("13 entries") << 13 << 45;
        QTest::newRow("14 entries") << 14 << 40;
    }
    void textListRows()
    {
        QFETCH(int, entries);
        QFETCH(int, height);
        ListPage page;
        page.resize(838, 600);
        page.BuildTextList(::entries(entries));
        auto *last = page.findChild<QWidget *>(QStringLiteral("ListPnl%1").arg(entries - 1));
        QVERIFY(last);
        QCOMPARE(last->height(), height);
        QCOMPARE(last->y(), 10 + (entries - 1) * height);
        QCOMPARE(page.findChild<QLabel *>(u"ListLbl0"_qs)->text(), u"条目0"_qs);
        QCOMPARE(page.findChild<QLabel *>(u"ListLbl0"_qs)->pos(), QPoint(90, 14));
    }

    void thumbnailGrid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<QList<int>>("tops");
        QTest::newRow("838, 7 entries") << 838 << 7 << QList<int>{74, 254, 434, 614, 74, 254, 434}
                                        << QList<int>{30, 30, 30, 30, 200, 200, 200};
        QTest::newRow("838, 2 entries centred")
            << 838 << 2 << QList<int>{254, 434} << QList<int>{30, 30};
        // gap (1078 - 600) * 30 / 238 = 60
        QTest::newRow("1078, 5 entries")
            << 1078 << 5 << QList<int>{149, 359, 569, 779, 149} << QList<int>{30, 30, 30, 30, 200};
    }
    void thumbnailGrid()
    {
        QFETCH(int, width);
        QFETCH(int, entries);
        QFETCH(QList<int>, lefts);
        QFETCH(QList<int>, tops);
        for (int i = 0; i < entries; ++i) {
            QCOMPARE(pictureFrame(i, entries, width), QRect(lefts[i], tops[i], 150, 115));
            QCOMPARE(pictureLabel(i, entries, width), QRect(lefts[i], tops[i] + 125, 150, 35));
        }
    }

    void materialLayouts_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("slots");
        QTest::addColumn<QSize>("slotSize"); // 0 x 0: the whole page
        QTest::addColumn<bool>("paging");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("firstLeft"); // on a page 838 wide
        QTest::newRow("signs") << 1 << u"jpg"_qs << 12 << QSize(175, 120) << true
                               << int(SlotKind::Picture) << 31;
        QTest::newRow("last sign list")
            << 7 << u"png"_qs << 12 << QSize(175, 120) << true << int(SlotKind::Picture) << 31;
        QTest::newRow("markings") << 8 << u"jpg"_qs << 1 << QSize(780, 440) << true
                                  << int(SlotKind::Picture) << 29;
        QTest::newRow("gestures") << 13 << u"swf"_qs << 1 << QSize(780, 440) << true
                                  << int(SlotKind::Swf) << 29;
        QTest::newRow("gif") << 14 << u"gif"_qs << 1 << QSize(780, 440) << true
                             << int(SlotKind::Gif) << 29;
        QTest::newRow("dashboard picture as text")
            << 15 << u"jpg"_qs << 1 << QSize() << false << int(SlotKind::Text) << 0;
        QTest::newRow("guide") << 17 << u"txt"_qs << 1 << QSize() << false << int(SlotKind::Text)
                               << 0;
        QTest::newRow("rules") << 35 << u"txt"_qs << 1 << QSize(780, 480) << true
                               << int(SlotKind::Text) << 29;
        QTest::newRow("unknown type")
            << 50 << u"doc"_qs << 1 << QSize(780, 440) << true << int(SlotKind::None) << 29;
    }
    void materialLayouts()
    {
        QFETCH(int, list);
        QFETCH(QString, type);
        QFETCH(int, slots);
        QFETCH(QSize, slotSize);
        const Layout l = layoutFor(list);
        QCOMPARE(l.slots, slots);
        QCOMPARE(l.wholePage, slotSize.isEmpty());
        if (!l.wholePage) QCOMPARE(QSize(l.width, l.height), slotSize);
        QTEST(l.paging, "paging");
        QTEST(int(slotKind(list, type)), "kind");
        const QSize page(838, 600);
        QTEST(slotRect(l, 0, l.slots, page).left(), "firstLeft");
        if (l.slots == 12) {
            QCOMPARE(slotRect(l, 3, 12, page).left(), 631);
            QCOMPARE(slotRect(l, 4, 12, page).top(), 25 + 160);
        }
        if (l.wholePage) QCOMPARE(slotRect(l, 0, 1, page), QRect(QPoint(0, 0), page));
    }

    void chapterCaptions_data()
    {
        QTest::addColumn<int>("subject");
        QTest::addColumn<int>("car");
        QTest::addColumn<int>("area");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("subject one, car")
            << 1 << 1 << 3
            << QStringList{u"1.法规：法规说明(6题)"_qs,
                           u"5.第五章：北京地区法规专题：地区法规专题(10题)"_qs};
        QTest::newRow("subject one, truck")
            << 1 << 2 << 3
            << QStringList{u"1.法规：法规说明(6题)"_qs,
                           u"6.第六章：北京地区法规专题：地区法规专题(10题)"_qs};
        QTest::newRow("subject four")
            << 3 << 1 << 3
            << QStringList{u"8.第八章：北京地区法规专题：地区法规专题(10题)"_qs,
                           u"10.文明驾驶：文明驾驶说明(6题)"_qs};
        QTest::newRow("region without a chapter")
            << 1 << 1 << 1 << QStringList{u"1.法规：法规说明(6题)"_qs};
    }
    void chapterCaptions()
    {
        QFETCH(int, subject);
        QFETCH(int, car);
        QFETCH(int, area);
        QFETCH(QStringList, captions);
        QTemporaryDir dir;
        QVERIFY(FixtureBank::build(dir.path(), withSurplus));
        TdmMain data(dir.path());
        QVERIFY(data.DataModuleCreate());
        const auto list = ChapterPractice::BuildChapterList(data, bank(subject, car, area));
        QVERIFY(list);
        QStringList shown;
        for (const TDirectoryList &e : *list) {
            shown << e.Caption;
            QCOMPARE(e.Section, ChapterSection + e.Caption);
        }
        QCOMPARE(shown, captions);
        data.DataModuleDestroy();
    }

    void chapterTitles_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("title");
        QTest::newRow("count removed")
            << u"章节练习：1.法规：法规说明(40题)"_qs << u"法规：法规说明"_qs;
        QTest::newRow("bracket inside the name")
            << u"章节练习：2.安全行车(一)：说明(12题)"_qs << u"安全行车(一)：说明"_qs;
        QTest::newRow("40 characters")
            << QString(u"章节练习：3."_qs + QString(40, u'字') + u"(5题)"_qs)
            << QString(QString(35, u'字') + u"..."_qs);
    }
    void chapterTitles()
    {
        QFETCH(QString, section);
        QTEST(ChapterPractice::chapterTitle(section), "title");
    }

    void filterCountsAreTheCountsLoaded()
    {
        QTemporaryDir dir;
        QVERIFY(FixtureBank::build(dir.path(), withSurplus));
        PracticeContext ctx(dir.path());
        QVERIFY(ctx.dmMain.DataModuleCreate());
        ctx.DriverInfo = bank(1, 1, 3);
        const ChapterPractice::FilterGroups groups =
            ChapterPractice::BuildFilterGroups(ctx.dmMain, ctx.DriverInfo);
        for (int g = 0; g < ChapterPractice::FilterGroupCount; ++g) {
            QVERIFY(groups.groups[g]);
            for (const ChapterPractice::FilterItem &item : *groups.groups[g]) {
                const int shown = item.caption.section(u'(', -1).remove(u"题)"_qs).toInt();
                if (shown == 0) {
                    QVERIFY(!ctx.practice.OpenQuestionSet(item.condition, 1, item.params));
                    continue;
                }
                QVERIFY2(ctx.practice.OpenQuestionSet(item.condition, 1, item.params),
                         qPrintable(item.caption));
                QCOMPARE(ctx.practice.count(), shown);
            }
        }
        // Loaded judgements: 101 "对", "错", "对"; 203 "对", "错", "对", "错".
        const QList<ChapterPractice::FilterItem> &result =
            *groups.groups[ChapterPractice::ByResult];
        QCOMPARE(result.size(), 2);
        QCOMPARE(result.at(0).caption, u"选错误的题 (3题)"_qs);
        QCOMPARE(result.at(1).caption, u"选正确的题 (4题)"_qs);
        QVERIFY(ctx.practice.OpenQuestionSet(result.at(1).condition, 1, result.at(1).params));
        for (int i = 1; i <= ctx.practice.count(); ++i) {
            QCOMPARE(ctx.practice.SubList[i].SubFormatID, 1);
            QCOMPARE(Codec::CodeToStr(ctx.practice.SubList[i].SubAnswer), u"对"_qs);
        }
        // The answer code is bound, never written into the statement.
        QVERIFY(!result.at(1).condition.contains(Codec::StrToCode(u"对"_qs)));
        QVERIFY(MessageBox::takeShownTexts().contains(u"没有相关试题，请重新选择！"_qs));
        ctx.dmMain.DataModuleDestroy();
    }

    void specialPracticePage()
    {
        MainWindow m(withSurplus);
        QVERIFY(m.built());
        m.start();
        m.ctx->writeDriverInfo(u"SubAreaID"_qs, 3);
        m.w->ShowSection(u"理论学习"_qs);
        m.clickMenu(u"强化练习"_qs);
        QCOMPARE(m.currentPage(), u"tsFilterTest"_qs);
        auto *format = m.find<QRadioButton>(u"rgSubFormat_0"_qs);
        auto *hard = m.find<QRadioButton>(u"rgSubHardEasy_2"_qs);
        QVERIFY(format && hard);
        QCOMPARE(hard->text(), u"较难 (1题)"_qs);
        // Nothing chosen: the buttons do nothing.
        m.click(u"btnFilterOrderTest"_qs);
        QCOMPARE(m.currentPage(), u"tsFilterTest"_qs);
        QTest::mouseClick(format, Qt::LeftButton, {}, QPoint(5, format->height() / 2));
        QVERIFY(format->isChecked());
        QTest::mouseClick(hard, Qt::LeftButton, {}, QPoint(5, hard->height() / 2));
        QVERIFY(hard->isChecked());
        QVERIFY(!format->isChecked());
        m.click(u"btnFilterRandTest"_qs);
        QCOMPARE(m.currentPage(), u"tsSubList"_qs);
        QCOMPARE(m.w->practicePage()->pathTexts(),
                 (QStringList{u"【"_qs + m.ctx->DriverInfo.SubCarTypeName + u"】"_qs,
                              u"强化练习"_qs, u"较难（共计1题）"_qs}));
        // The middle path entry leads back.
        Q_EMIT m.w->practicePage()->pathEntryClicked(1);
        QCOMPARE(m.currentPage(), u"tsFilterTest"_qs);
    }

    void chapterPractice()
    {
        MainWindow m(withSurplus);
        QVERIFY(m.built());
        m.start();
        m.w->ShowSection(u"理论学习"_qs);
        m.clickMenu(u"章节练习"_qs);
        QCOMPARE(m.currentPage(), u"tsList"_qs);
        auto *label = m.find<QLabel>(u"ListLbl0"_qs);
        QVERIFY(label);
        QCOMPARE(label->text(), u"1.法规：法规说明(6题)"_qs);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(m.currentPage(), u"tsSubList"_qs);
        QCOMPARE(m.w->practice().count(), 6);
        QCOMPARE(m.w->practice().CurrentMode, u"章节练习"_qs);
        QCOMPARE(m.w->practicePage()->pathTexts().value(2), u"法规：法规说明（共计6题）"_qs);
        Q_EMIT m.w->practicePage()->pathEntryClicked(1);
        QCOMPARE(m.currentPage(), u"tsList"_qs);
        QVERIFY(m.find<QLabel>(u"ListLbl0"_qs));
    }

    void aListRebuiltFromItsOwnClick()
    {
        ListPage page;
        page.resize(838, 600);
        page.show();
        page.BuildTextList(entries(3));
        int rebuilt = 0;
        connect(&page, &ListPage::materialClicked, &page, [&](int) {
            ++rebuilt;
            page.BuildTextList(entries(2));
        });
        QTest::mouseClick(page.findChild<QLabel *>(u"ListLbl1"_qs), Qt::LeftButton);
        QCOMPARE(rebuilt, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page.findChildren<QWidget *>(u"ListPnl0"_qs).size(), 1);
        QVERIFY(!page.findChild<QWidget *>(u"ListPnl2"_qs));
        page.DiscardList();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page.findChild<QWidget *>(u"ListPnl0"_qs));
    }

    void aLongListScrolls()
    {
        ListPage page;
        page.resize(838, 400);
        page.show();
        page.BuildTextList(entries(30));
        QApplication::processEvents();
        QScrollBar *bar = page.findChild<QScrollArea *>()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        auto *last = page.findChild<QWidget *>(u"ListPnl29"_qs);
        QVERIFY(last->geometry().bottom() < page.listArea()->height());
    }

    void materialBrowser()
    {
        MainWindow m;
        QVERIFY(m.built());
        QString errors;
        QVERIFY2(FixtureBank::addCatalogue(m.dir.path(), &errors), qPrintable(errors));
        m.start();
        m.w->ShowSection(u"驾考课堂"_qs);
        QCOMPARE(m.currentPage(), u"tsList"_qs);
        QCOMPARE(m.text(u"ListLbl0"_qs), u"1、道路通行的基本规定"_qs);
        // The sign lists as thumbnails; a click opens the list's grid.
        m.clickMenu(u"交通标志"_qs);
        auto *thumb = m.find<QLabel>(u"ListImg0"_qs);
        QVERIFY(thumb && !thumb->pixmap().isNull());
        QTest::mouseClick(thumb, Qt::LeftButton);
        QCOMPARE(m.currentPage(), u"tsShowImage"_qs);
        QCOMPARE(m.text(u"lblPage"_qs), u"1/3"_qs);
        QVERIFY(m.find<QWidget>(u"ImageImg11"_qs));
        QVERIFY(!m.find<QPushButton>(u"btnLastPage"_qs)->isEnabled());
        m.click(u"btnNextPage"_qs);
        m.click(u"btnNextPage"_qs);
        QCOMPARE(m.text(u"lblPage"_qs), u"3/3"_qs);
        QVERIFY(!m.find<QPushButton>(u"btnNextPage"_qs)->isEnabled());
        QVERIFY(m.find<QPushButton>(u"btnLastPage"_qs)->isEnabled());
        QCOMPARE(m.text(u"ImageLbl7"_qs), u"左侧变窄"_qs); // W32, the last of 32
        QCOMPARE(m.text(u"ImageLbl8"_qs), QString());
        m.click(u"btnLastPage"_qs);
        QCOMPARE(m.text(u"lblPage"_qs), u"2/3"_qs);

        // Gestures: one animation a page.
        m.clickMenu(u"交警手势"_qs);
        QCOMPARE(m.currentPage(), u"tsShowImage"_qs);
        auto *movie = m.find<AnimationPlayer>(u"SwfImg0"_qs);
        QVERIFY(movie);
        QCOMPARE(movie->kind(), AnimationPlayer::Kind::Movie);
        QVERIFY(!m.find<QWidget>(u"ImageImg0"_qs));
        QCOMPARE(m.text(u"lblPage"_qs), u"1/8"_qs);

        // The dashboard: the whole page, a picture inside rich text, no paging.
        m.clickMenu(u"仪表图解"_qs);
        QApplication::processEvents();
        auto *text = m.find<QTextBrowser>(u"TxtImg0"_qs);
        QVERIFY(text);
        QVERIFY(text->document()->toHtml().contains(u"<img"_qs));
        QVERIFY(!m.find<QPushButton>(u"btnNextPage"_qs)->isVisible());
        QVERIFY(!m.find<QLabel>(u"ImageLbl0"_qs));

        // The rules: a list of the combined sequence opens at its own page.
        auto *pages = m.w->learningPages();
        QVERIFY(pages->openMaterialList(35));
        QApplication::processEvents();
        QCOMPARE(m.text(u"lblPage"_qs), u"4/10"_qs);
        QVERIFY(
            m.find<QTextBrowser>(u"TxtImg0"_qs)->toPlainText().startsWith(u"机动车行驶速度"_qs));
        // A list without items changes nothing.
        QVERIFY(!pages->openMaterialList(99));
        QCOMPARE(m.text(u"lblPage"_qs), u"4/10"_qs);
        // Leaving the page removes the slots.
        m.w->LeavePage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m.find<QWidget>(u"ImagePnl0"_qs));
    }
};

QTEST_MAIN(TestLearningPages)
#include "test_learningpages.moc"
