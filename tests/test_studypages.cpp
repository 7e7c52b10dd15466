#include "common/MainWindow.h"
#include "core/Clock.h"
#include "core/Codec.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "exams/MockExam.h"
#include "exams/TfrmExamResult.h"
#include "practice/PracticePage.h"
#include "shell/HeaderPanel.h"
#include "shell/SectionButton.h"
#include "practice/Favourites.h"
#include "study/QuestionSearch.h"
#include "ui/QuestionTools.h"
#include "practice/ReviewSchedule.h"
#include "study/SearchPage.h"
#include "ui/StudyExtras.h"
#include "practice/StudyLog.h"
#include "study/StudyTransfer.h"
#include "study/StudyTransferDialog.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// The fixture's car bank, subject one, region 1, chapter 101 in order: 1010001 对, 1010002 错,
// 1010003 对 (judgement), 1010004 D, 1010005 A, 1010006 B (single choice).
namespace {

const QDate Day0(2026, 3, 2);

// Texts to search for: a two-character word in one stem and one explanation.
void searchableTexts(FixtureBank::Files &f)
{
    QJsonArray qs = f.questions[u"questions"_qs].toArray();
    for (int i = 0; i < qs.size(); ++i) {
        QJsonObject q = qs[i].toObject();
        if (q[u"id"_qs].toInt() == 1010005)
            q[u"stem"_qs] = u"酒驾被查获的，驾驶证会被怎样处理？"_qs;
        if (q[u"id"_qs].toInt() == 1010002) q[u"explain"_qs] = u"饮酒后不得驾驶，酒驾要受罚。"_qs;
        qs[i] = q;
    }
    f.questions[u"questions"_qs] = qs;
}

struct FakeSpeaker : Speaker
{
    explicit FakeSpeaker(bool voice) : voice(voice) {}
    bool hasVoice() const override { return voice; }
    void say(const QString &text) override { said << text; }
    void stop() override {}
    bool voice;
    static inline QStringList said;
};

struct Study
{
    explicit Study(const std::function<void(FixtureBank::Files &)> &change = searchableTexts)
        : m(change)
    {
    }
    MainWindow m;

    void start()
    {
        m.start();
        QTest::mouseClick(m.w->header()->sectionButton(u"理论学习"_qs)->label(), Qt::LeftButton);
        MessageBox::takeShown();
    }
    PracticeSession &session() const { return m.w->practice(); }
    QList<int> setIds() const
    {
        QList<int> ids;
        for (int i = 1; i <= session().count(); ++i)
            ids << session().SubList.at(i).SubID;
        return ids;
    }
    // Answers one question in a mode, as the practice page does.
    void answer(const QString &mode, int subId, const QString &text) const
    {
        session().CurrentMode = mode;
        QVERIFY(session().OpenQuestionSet(QStringLiteral(" and s.SubID = %1").arg(subId), 1));
        session().judge(text, false);
    }
    void sequential() const
    {
        MessageBox::queueAnswer(MessageBox::Answer::No);
        m.clickMenu(u"顺序练习"_qs);
        MessageBox::takeShown();
    }
    QToolButton *star() const { return m.find<QToolButton>(u"btnFavourite"_qs); }
    QToolButton *readAloud() const { return m.find<QToolButton>(u"btnReadAloud"_qs); }
    StudyTransferDialog *openTransfer() const
    {
        m.clickMenu(u"学习统计"_qs);
        m.click(u"btnTransfer"_qs);
        return m.w->findChild<StudyTransferDialog *>();
    }
};

} // namespace

class TestStudyPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        MessageBox::takeShown();
        Clock::setFixed(QDateTime(Day0, QTime(10, 0)));
        FakeSpeaker::said.clear();
        QuestionTools::setSpeakerFactory([] { return std::make_unique<FakeSpeaker>(true); });
    }
    void cleanup()
    {
        Clock::setFixed({});
        QuestionTools::setSpeakerFactory({});
        MessageBox::setRecording(true);
    }

    // The new entries sit below the theory menu's own and run through the shell's table;
    // today's review and the favourites are laid out like the wrong-question book.
    void newEntriesOpenTheirPagesAndSets_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("mode");
        QTest::newRow("progress") << u"学习统计"_qs << u"tsProgress"_qs << QString();
        QTest::newRow("review") << u"今日复习"_qs << u"tsSubList"_qs << ReviewSchedule::Mode;
        QTest::newRow("favourites") << u"我的收藏"_qs << u"tsSubList"_qs << Favourites::Mode;
    }
    void newEntriesOpenTheirPagesAndSets()
    {
        QFETCH(QString, caption);
        QFETCH(QString, page);
        QFETCH(QString, mode);
        Study s;
        QVERIFY(s.m.built());
        s.start();
        s.answer(u"随机练习"_qs, 1010001, u"错"_qs); // wrong: due tomorrow
        Clock::setFixed(QDateTime(Day0.addDays(1), QTime(9, 0)));
        Favourites::add(s.m.ctx->dmMain, 1010004);
        QVERIFY(s.m.w->clickEntry(caption));
        QCOMPARE(MessageBox::takeShownTexts(), QStringList());
        QCOMPARE(s.m.currentPage(), page);
        if (mode.isEmpty()) return;
        QCOMPARE(s.session().CurrentMode, mode);
        QCOMPARE(s.session().count(), 1);
        QVERIFY(s.m.find<QPushButton>(u"mbSetError"_qs)->isVisible());
        QVERIFY(!s.m.find<QPushButton>(u"btnSetError"_qs)->isVisible());
        QVERIFY(s.m.find<QPushButton>(u"btnHintResult"_qs)->isVisible());
        QCOMPARE(s.m.w->practicePage()->pathTexts().value(1), mode + u"（共计1题）"_qs);
        // Entries of the table below the specified ones.
        QToolButton *entry = s.m.w->menuEntryButton(caption);
        QVERIFY(entry->y() > s.m.w->menuEntryButton(u"学车视频"_qs)->y());
    }

    // Wrong answers come back after a day, marked questions at once; the set holds those due.
    void reviewHoldsExactlyTheDueQuestions_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QList<int>>("due");
        QTest::newRow("same day") << 0 << QList<int>{1010002};
        QTest::newRow("next day") << 1 << QList<int>{1010001, 1010002, 1010004};
        QTest::newRow("right review's gap over")
            << 4 << QList<int>{1010001, 1010002, 1010004, 1010006};
    }
    void reviewHoldsExactlyTheDueQuestions()
    {
        QFETCH(int, day);
        QFETCH(QList<int>, due);
        Study s;
        s.start();
        s.answer(u"随机练习"_qs, 1010001, u"错"_qs);
        s.answer(u"顺序练习"_qs, 1010004, u"A"_qs); // wrong
        s.answer(u"随机练习"_qs, 1010006, u"A"_qs); // wrong, then right in review: 3 days
        Query cmd;
        s.m.ctx->dmMain.LocalQuery(cmd, u"UPDATE Sub SET WrongMark = true WHERE SubID = 1010002"_qs,
                                   u"execute"_qs, false); // "设为错题": due at once
        Clock::setFixed(QDateTime(Day0.addDays(1), QTime(9, 0)));
        s.answer(ReviewSchedule::Mode, 1010006, u"B"_qs);
        Clock::setFixed(QDateTime(Day0.addDays(day), QTime(20, 0)));
        QVERIFY(s.m.w->clickEntry(u"今日复习"_qs));
        QCOMPARE(s.setIds(), due);
        QToolButton *entry = s.m.w->menuEntryButton(u"今日复习"_qs);
        QHelpEvent hover(QEvent::ToolTip, entry->rect().center(), entry->mapToGlobal(QPoint()));
        QApplication::sendEvent(entry, &hover);
        QCOMPARE(entry->toolTip(), QStringLiteral("今天有%1道错题到期复习").arg(due.size()));
    }

    void reviewWithNothingDueSaysSoAndOpensBankSelection()
    {
        Study s;
        s.start();
        QVERIFY(s.m.w->clickEntry(u"今日复习"_qs));
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{PracticeSession::NoQuestionsText});
        QCOMPARE(s.m.currentPage(), u"tsSelectCarType"_qs);
    }

    void starTogglesFavouriteShownInFavourites()
    {
        Study s;
        s.start();
        s.sequential();
        s.m.click(u"btnNext"_qs); // 1010002
        QVERIFY(s.star()->isVisible());
        QCOMPARE(s.star()->text(), QuestionTools::UnstarredText);
        QTest::mouseClick(s.star(), Qt::LeftButton);
        QVERIFY(Favourites::contains(s.m.ctx->dmMain, 1010002));
        QCOMPARE(s.star()->text(), QuestionTools::StarredText);
        // The star follows the question on screen.
        s.m.click(u"btnNext"_qs);
        QCOMPARE(s.star()->text(), QuestionTools::UnstarredText);
        s.m.click(u"btnLast"_qs);
        QVERIFY(s.star()->isChecked());

        s.m.clickMenu(u"我的收藏"_qs);
        QCOMPARE(s.setIds(), QList<int>{1010002});
        QVERIFY(s.star()->isChecked());
        // Unstarred: it stays on screen and is gone from the next "我的收藏".
        QTest::mouseClick(s.star(), Qt::LeftButton);
        QVERIFY(!Favourites::contains(s.m.ctx->dmMain, 1010002));
        QCOMPARE(s.setIds(), QList<int>{1010002});
        s.m.clickMenu(u"我的收藏"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{PracticeSession::NoQuestionsText});
        // The wrong-question book is another thing.
        QVERIFY(!s.m.w->practice().SubList.isEmpty());
    }

    // Read-aloud shows only where a voice exists and never while an exam runs; the button
    // and F2 read the question with its options.
    void readAloudOnlyWithVoiceAndNeverInExam_data()
    {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<bool>("exam");
        QTest::addColumn<bool>("shown");
        QTest::newRow("voice, practice") << true << false << true;
        QTest::newRow("no voice, practice") << false << false << false;
        QTest::newRow("voice, exam") << true << true << false;
    }
    void readAloudOnlyWithVoiceAndNeverInExam()
    {
        QFETCH(bool, voice);
        QFETCH(bool, exam);
        QFETCH(bool, shown);
        QuestionTools::setSpeakerFactory([voice] { return std::make_unique<FakeSpeaker>(voice); });
        Study s;
        IniFile ini(s.m.settingsPath());
        ini.writeString(u"DriverInfo"_qs, u"ID"_qs, u"110101199001011234"_qs);
        ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        s.start();
        s.m.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.m.w.get()));
        if (exam) {
            s.m.w->mockExam()->showResult = [](TfrmExamResult &) {};
            MessageBox::queueAnswer(MessageBox::Answer::Yes);
            s.m.clickMenu(u"模拟考试"_qs);
        } else {
            s.m.clickMenu(u"随机练习"_qs);
        }
        MessageBox::takeShown();
        s.m.click(u"btnNext"_qs);
        QCOMPARE(s.readAloud()->isVisible(), shown);
        QCOMPARE(s.star()->isVisible(), !exam);
        QTest::keyClick(s.m.w->windowHandle(), Qt::Key_F2);
        QTest::qWait(250); // a shortcut clicks its button a moment later
        QTest::mouseClick(s.readAloud(), Qt::LeftButton);
        if (!shown) {
            QCOMPARE(FakeSpeaker::said, QStringList());
            return;
        }
        const TSub &q = s.session().current();
        const QString stem = Codec::CodeToStr(q.SubContent);
        QCOMPARE(FakeSpeaker::said.size(), 2); // F2, then the button
        QVERIFY(FakeSpeaker::said.first().startsWith(stem));
        if (q.SubFormatID != 1)
            QVERIFY(FakeSpeaker::said.first().contains(u"A、"_qs + Codec::CodeToStr(q.AAnswer)));
    }

    void searchFindsTwoCharacterWordsAndOpensHits()
    {
        Study s;
        s.start();
        s.m.clickMenu(u"学习统计"_qs);
        s.m.find<QLineEdit>(u"edtQuickSearch"_qs)->setText(u"酒驾"_qs);
        s.m.click(u"btnQuickSearch"_qs);
        QCOMPARE(s.m.currentPage(), u"tsSearch"_qs);
        auto *page = s.m.w->findChild<SearchPage *>();
        auto *list = s.m.find<QListWidget>(u"lvSearchHits"_qs);
        // The stem's hit ranks above the explanation's.
        QCOMPARE(list->count(), 2);
        QCOMPARE(page->hits().at(0).subId, 1010005);
        QCOMPARE(page->hits().at(1).subId, 1010002);
        QVERIFY(list->item(0)->text().contains(u"酒驾被查获"_qs));

        list->setCurrentRow(1);
        s.m.click(u"btnOpenHit"_qs);
        QCOMPARE(s.m.currentPage(), u"tsSubList"_qs);
        QCOMPARE(s.session().CurrentMode, QuestionSearch::Mode);
        QCOMPARE(s.setIds(), QList<int>{1010002});
        QVERIFY(s.m.find<QPushButton>(u"btnSetError"_qs)->isVisible());

        s.m.clickMenu(u"学习统计"_qs);
        s.m.click(u"btnQuickSearch"_qs); // the words are still there
        s.m.click(u"btnOpenAllHits"_qs);
        QCOMPARE(s.setIds(), (QList<int>{1010002, 1010005}));

        page->search(u"没有这样的词"_qs);
        QCOMPARE(list->count(), 0);
        QVERIFY(!s.m.find<QPushButton>(u"btnOpenAllHits"_qs)->isEnabled());
    }

    void progressShowsChaptersEstimateAndHistory()
    {
        Study s;
        s.start();
        s.m.clickMenu(u"学习统计"_qs);
        QVERIFY(s.m.text(u"lblReadiness"_qs).contains(u"暂无估计"_qs));
        QVERIFY(s.m.find<QLabel>(u"lblNoExams"_qs));

        s.answer(u"顺序练习"_qs, 1010001, u"对"_qs);
        s.answer(u"顺序练习"_qs, 1010002, u"对"_qs); // wrong
        s.answer(u"顺序练习"_qs, 1010004, u"D"_qs);
        StudyLog::recordExam(s.m.ctx->dmMain, 1, u"模拟考试"_qs, 86, 1200,
                             QDateTime(Day0.addDays(-2), QTime(9, 0)));
        StudyLog::recordExam(s.m.ctx->dmMain, 1, u"模拟考试"_qs, 94, 1500,
                             QDateTime(Day0.addDays(-1), QTime(9, 0)));
        s.m.clickMenu(u"学习统计"_qs);
        auto *table = s.m.find<QTableWidget>(u"sgChapterProgress"_qs);
        int row = 0;
        while (row < table->rowCount() && table->item(row, 0)->text() != u"第1章 法规"_qs)
            ++row;
        QVERIFY(row < table->rowCount());
        QCOMPARE(table->item(row, 2)->text(), u"3"_qs); // seen
        QCOMPARE(table->item(row, 3)->text(), u"2"_qs); // right
        QCOMPARE(table->item(row, 4)->text(), u"66.7%"_qs);
        QCOMPARE(table->item(table->rowCount() - 1, 0)->text(), u"合计"_qs);
        QVERIFY(s.m.text(u"lblReadinessBasis"_qs).contains(u"依据你做过的 3 道题"_qs));
        QVERIFY(s.m.text(u"lblReadinessNote"_qs).contains(u"不是对考试结果的保证"_qs));
        QVERIFY(s.m.text(u"lblExamCount"_qs).contains(u"共2次，及格1次，最近一次94分"_qs));
        // The chart comes from the extras library, loaded now.
        QWidget *chart = s.m.find<QWidget>(u"chScores"_qs);
        QVERIFY(chart);
        QVERIFY(QByteArray(chart->metaObject()->className()).contains("QChartView"));
    }

    // Export, then import on a fresh profile with the learner's yes; a no changes nothing.
    void transferRoundTripThroughTheDialog()
    {
        const QString file = QDir(QDir::tempPath()).filePath(u"wendril-transfer-test.json"_qs);
        QFile::remove(file);
        {
            Study a;
            a.start();
            a.answer(u"顺序练习"_qs, 1010001, u"错"_qs);
            Favourites::add(a.m.ctx->dmMain, 1010003);
            StudyTransferDialog *dialog = a.openTransfer();
            QVERIFY(dialog && dialog->isVisible());
            dialog->edtRecordFile()->setText(file);
            QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnExportRecord"_qs),
                              Qt::LeftButton);
            QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"学习记录已导出到："_qs + file});
            // Exporting again asks before the file is replaced.
            MessageBox::queueAnswer(MessageBox::Answer::No);
            QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnExportRecord"_qs),
                              Qt::LeftButton);
            QCOMPARE(MessageBox::takeShown().size(), 1);
        }
        Study b;
        b.start();
        TdmMain &dm = b.m.ctx->dmMain;
        StudyTransferDialog *dialog = b.openTransfer();
        dialog->edtRecordFile()->setText(file);
        auto *import = dialog->findChild<QPushButton *>(u"btnImportRecord"_qs);
        MessageBox::queueAnswer(MessageBox::Answer::No);
        QTest::mouseClick(import, Qt::LeftButton);
        const QList<MessageBox::Shown> asked = MessageBox::takeShown();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().kind, MessageBox::Kind::Question);
        QVERIFY(asked.first().text.contains(u"收藏1道"_qs));
        QVERIFY(!Favourites::contains(dm, 1010003));

        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(MessageBox::takeShownTexts().value(1), u"学习记录已导入。"_qs);
        QVERIFY(Favourites::contains(dm, 1010003));
        QVERIFY(ReviewSchedule::dueDay(dm, 1010001).isValid());
        // The progress page behind the dialog shows the imported answer.
        QVERIFY(b.m.text(u"lblReadinessBasis"_qs).contains(u"依据你做过的 1 道题"_qs));
        QFile::remove(file);
    }

    void brokenFileRefusedWithNothingChanged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("cut short")
            << QByteArray("{\"format\": \"Wendril study rec") << StudyTransfer::DamagedText;
        QTest::newRow("other bank") << QByteArray("bank") << StudyTransfer::OtherBankText;
    }
    void brokenFileRefusedWithNothingChanged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        Study s;
        s.start();
        TdmMain &dm = s.m.ctx->dmMain;
        Favourites::add(dm, 1010003);
        const QString file = s.m.dir.filePath(u"record.json"_qs);
        if (content == "bank") {
            // A whole record of another bank: an empty one of this profile, renamed.
            QVERIFY(StudyTransfer::exportTo(*s.m.ctx, file, nullptr));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            f.close();
            QVERIFY(o.contains(u"bank"_qs));
            o[u"bank"_qs] = QJsonObject{{u"digest"_qs, QString(64, u'0')}};
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QJsonDocument(o).toJson());
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Favourites::remove(dm, 1010003);
        Favourites::add(dm, 1010005);
        StudyTransferDialog *dialog = s.openTransfer();
        dialog->edtRecordFile()->setText(file);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnImportRecord"_qs), Qt::LeftButton);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1); // no question: nothing would be replaced
        QCOMPARE(shown.first().kind, MessageBox::Kind::Error);
        QCOMPARE(shown.first().text, error);
        QCOMPARE(Favourites::ids(dm), QList<int>{1010005});
    }
};

QTEST_MAIN(TestStudyPages)
#include "test_studypages.moc"
