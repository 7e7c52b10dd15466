// The learner's records against a real wendrilhub: the profile with the school cascade, the
// grade book with the exam application, and the grade upload.
#include "common/FixtureBank.h"
#include "common/HubFixture.h"
#include "common/MainWindow.h"
#include "common/Tap.h"
#include "core/LearnerRules.h"
#include "core/MessageBox.h"
#include "store/Query.h"
#include "school/EmpInfoPage.h"
#include "school/GradeBook.h"
#include "school/GradeQueryPage.h"
#include "school/LearnerProfile.h"
#include "school/Remote.h"
#include "shell/HeaderPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString SchoolA = u"甲驾校"_qs; // 地区2, 城东, with a logo
const QString SchoolB = u"乙驾校"_qs; // 地区2, 城东, without a logo
const QString SchoolC = u"丙驾校"_qs; // 地区2, 城西
const QString SchoolD = u"丁驾校"_qs; // 地区3, 城北, its logo name points outside
const QString Province2 = u"地区2"_qs;
const QString Province3 = u"地区3"_qs;
const QString ValidId = u"11010519491231002X"_qs;

void choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

    HubFixture hub;
    int m_learner = 0;

    int serverGrades(const QString &id)
    {
        return hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = ?"_qs, {id});
    }

    // A main window whose server is the test's hub (or the given port).
    std::unique_ptr<MainWindow> window(quint16 port = 0)
    {
        auto mw = std::make_unique<MainWindow>();
        if (!mw->built()) return nullptr;
        hub.writeInstall(mw->dir.path(), port);
        mw->start();
        MessageBox::takeShown();
        return mw;
    }

    // A fresh learner of the given school in the settings file; the identity number.
    QString learner(MainWindow &mw, const QString &school = SchoolA)
    {
        const QString id =
            QStringLiteral("R%1-%2").arg(QCoreApplication::applicationPid()).arg(++m_learner);
        mw.ctx->settings().writeStrings(
            u"DriverInfo"_qs,
            {{u"Name"_qs, u"王小明"_qs}, {u"ID"_qs, id}, {u"SchoolName"_qs, school}});
        mw.ctx->ReadDriverInfo();
        return id;
    }

    static bool addGrades(MainWindow &mw, const QString &id, const QString &subject,
                          const QList<int> &marks)
    {
        for (int i = 0; i < marks.size(); ++i)
            if (!FixtureBank::addGrade(
                    mw.ctx->dmMain, id, u"王小明"_qs, subject, marks[i],
                    QStringLiteral("2026-03-%1 10:00:00").arg(i + 1, 2, 10, QLatin1Char('0'))))
                return false;
        return true;
    }
    static QList<int> localMarks(MainWindow &mw, const QString &id, const QString &subject)
    {
        Query q;
        mw.ctx->dmMain.LocalQuery(
            q, u"SELECT Mark FROM EmpGrade WHERE EmpID = ? AND SubName = ? ORDER BY Mark"_qs,
            u"open"_qs, false, {id, subject});
        QList<int> out;
        for (q.first(); !q.eof(); q.next())
            out.append(q.value(0).toInt());
        return out;
    }

    static EmpInfoPage *openProfile(MainWindow &mw)
    {
        mw.w->ShowSection(u"学员信息"_qs);
        mw.settle(); // the school list's copy has answered
        return mw.w->empInfoPage();
    }
    static GradeQueryPage *openGrades(MainWindow &mw)
    {
        mw.w->clickEntry(u"我的成绩"_qs);
        QCoreApplication::processEvents(); // the posted refresh
        return mw.w->gradeQueryPage();
    }

    // Runs an application from the grade page; during the upload, tick is called every few ms
    // with the upload window's progress bar.
    void applyFor(MainWindow &mw, const QString &subject,
                  const std::function<void(QProgressBar *)> &tick = {})
    {
        openGrades(mw);
        QTimer watch; // finds the upload window, then follows its progress bar
        if (tick) {
            watch.setInterval(1);
            connect(&watch, &QTimer::timeout, &watch, [tick, &watch] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == u"frmReferMarkStatus" && w->isVisible()) {
                        auto *bar = w->findChild<QProgressBar *>(u"pbStatus"_qs);
                        connect(bar, &QProgressBar::valueChanged, bar, [tick, bar] { tick(bar); });
                        watch.stop();
                    }
            });
            watch.start();
        }
        mw.click(subject == u"科目一" ? u"btnApply1"_qs : u"btnApply4"_qs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageBox::setRecording(true);
        QVERIFY(hub.start());
        QImage logo(64, 40, QImage::Format_RGB32);
        logo.fill(QColor(30, 90, 170));
        const QString logoFile = hub.folder() + u"/school-a.png"_qs;
        QVERIFY(logo.save(logoFile));
        const QList<QStringList> schools = {
            {SchoolA, u"2"_qs, u"城东"_qs, logoFile},
            {SchoolB, u"2"_qs, u"城东"_qs, {}},
            {SchoolC, u"2"_qs, u"城西"_qs, {}},
            {SchoolD, u"3"_qs, u"城北"_qs, logoFile},
        };
        for (const QStringList &s : schools) {
            QStringList args{u"add-school"_qs,
                             u"--name"_qs,
                             s[0],
                             u"--area"_qs,
                             s[1],
                             u"--city"_qs,
                             s[2],
                             u"--url"_qs,
                             u"https://school.example/"_qs};
            if (!s[3].isEmpty()) args += {u"--logo"_qs, s[3]};
            QCOMPARE(hub.admin(args), 0);
        }
        // A server that hands out a logo name with folder parts in it.
        QVERIFY(hub.storeRows(
                       u"UPDATE School SET LogoName = '../../escape.png' WHERE SchoolName = ?"_qs,
                       {SchoolD})
                    .isEmpty());
    }

    // ---- the rules ----

    void learnerRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("passes");
        QTest::newRow("name") << u"name"_qs << u"王小明"_qs << true;
        QTest::newRow("name with a quote") << u"name"_qs << u"O'Neil"_qs << true;
        QTest::newRow("empty name") << u"name"_qs << u"  "_qs << false;
        QTest::newRow("name outside GBK") << u"name"_qs << u"王😀"_qs << false;
        QTest::newRow("name with a tab") << u"name"_qs << u"王\t明"_qs << false;
        QTest::newRow("mainland id") << u"id"_qs << ValidId << true;
        QTest::newRow("mainland id, digit check") << u"id"_qs << u"440300199001011238"_qs << true;
        QTest::newRow("mainland id, lower x") << u"id"_qs << u"11010519491231002x"_qs << true;
        QTest::newRow("wrong check digit") << u"id"_qs << u"110105194912310021"_qs << false;
        QTest::newRow("passport") << u"id"_qs << u"E12345678"_qs << true;
        QTest::newRow("15-digit card") << u"id"_qs << u"110105491231002"_qs << true;
        QTest::newRow("empty id") << u"id"_qs << QString() << false;
        QTest::newRow("id with a line break") << u"id"_qs << u"E1234\n5678"_qs << false;
        QTest::newRow("age not given") << u"age"_qs << QString() << true;
        QTest::newRow("age 0") << u"age"_qs << u"0"_qs << true;
        QTest::newRow("age 16") << u"age"_qs << u"16"_qs << true;
        QTest::newRow("age 100") << u"age"_qs << u"100"_qs << true;
        QTest::newRow("age 15") << u"age"_qs << u"15"_qs << false;
        QTest::newRow("age 101") << u"age"_qs << u"101"_qs << false;
        QTest::newRow("age too long") << u"age"_qs << u"99999999999"_qs << false;
        QTest::newRow("mobile not given") << u"mobile"_qs << QString() << true;
        QTest::newRow("mobile") << u"mobile"_qs << u"13800138000"_qs << true;
        QTest::newRow("mobile of 10") << u"mobile"_qs << u"1380013800"_qs << false;
        QTest::newRow("mobile starting 2") << u"mobile"_qs << u"23800138000"_qs << false;
        QTest::newRow("mobile with a dash") << u"mobile"_qs << u"138-0013800"_qs << false;
    }
    void learnerRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, passes);
        QString problem;
        if (field == u"name") problem = LearnerRules::nameProblem(value);
        if (field == u"id") problem = LearnerRules::identityProblem(value);
        if (field == u"age") problem = LearnerRules::ageProblem(value);
        if (field == u"mobile") problem = LearnerRules::mobileProblem(value);
        QCOMPARE(problem.isEmpty(), passes);
    }

    // ---- the profile ----

    void firstVisitOfflineStillSavesLocally()
    {
        auto mw = window(HubFixture::closedPort());
        QVERIFY(mw);
        mw->ctx->settings().writeStrings(
            u"DriverInfo"_qs, {{u"Name"_qs, u"李四"_qs}, {u"Mobile"_qs, u"13800138000"_qs}});
        EmpInfoPage *page = openProfile(*mw);
        QCOMPARE(mw->currentPage(), u"tsEmpInfo"_qs);
        for (const char *name : {"cbProvince", "cbCity", "cbSchool"})
            QVERIFY(!mw->find<QComboBox>(QString::fromLatin1(name))->isEnabled());
        QVERIFY(mw->find<QLabel>(u"lblSchoolOffline"_qs)->isVisible());
        QCOMPARE(mw->find<QLineEdit>(u"edtEmpName"_qs)->text(), u"李四"_qs);
        QCOMPARE(mw->find<QLineEdit>(u"edtEmpMobile"_qs)->text(), u"13800138000"_qs);
        QVERIFY(page->photoPath().endsWith(u"EmpPic/DefaultEmpPic.jpg"_qs));

        mw->find<QLineEdit>(u"edtEmpID"_qs)->setText(ValidId);
        mw->click(u"btnEmpRefer"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"提交成功！"_qs});
        QCOMPARE(mw->ctx->DriverInfo.ID, ValidId);
        QCOMPARE(mw->ctx->DriverInfo.Name, u"李四"_qs);

        // The server is back: the next visit of the same run asks again.
        hub.writeInstall(mw->dir.path());
        hub.useFrom(mw->dir.path());
        mw->clickMenu(u"个人信息"_qs);
        QVERIFY(mw->find<QComboBox>(u"cbProvince"_qs)->isEnabled());
        QVERIFY(!mw->find<QLabel>(u"lblSchoolOffline"_qs)->isVisible());
    }

    void schoolListIsCopiedOncePerRun()
    {
        Tap tap(hub.ports().first());
        auto mw = window(tap.port());
        QVERIFY(mw);
        auto localSchools = [&] {
            Query q;
            mw->ctx->dmMain.LocalQuery(q, u"SELECT SchoolName FROM SchoolInfo"_qs, u"open"_qs,
                                       false);
            QStringList names;
            for (q.first(); !q.eof(); q.next())
                names.append(q.value(0).toString());
            return names;
        };
        tap.waitQuiet();
        int before = tap.connections();
        openProfile(*mw);
        QCOMPARE(tap.connections(), before + 1);
        QCOMPARE(localSchools().size(), 4);
        // A school the server gains later reaches this computer only with the next run.
        QCOMPARE(hub.admin({u"add-school"_qs, u"--name"_qs, u"戊驾校"_qs, u"--area"_qs, u"3"_qs,
                            u"--city"_qs, u"城北"_qs}),
                 0);
        mw->clickMenu(u"个人信息"_qs);
        mw->clickMenu(u"我的成绩"_qs);
        mw->clickMenu(u"个人信息"_qs);
        QCOMPARE(tap.connections(), before + 1);
        QVERIFY(!localSchools().contains(u"戊驾校"_qs));

        mw->start(); // the next run copies it again, and holds each school once
        tap.waitQuiet();
        before = tap.connections();
        openProfile(*mw);
        QCOMPARE(tap.connections(), before + 1);
        QStringList names = localSchools();
        QCOMPARE(names.size(), 5);
        QVERIFY(names.contains(u"戊驾校"_qs));
    }

    void cascadeResetsTheLevelsBelow()
    {
        auto mw = window();
        QVERIFY(mw);
        openProfile(*mw);
        auto *province = mw->find<QComboBox>(u"cbProvince"_qs);
        auto *city = mw->find<QComboBox>(u"cbCity"_qs);
        auto *school = mw->find<QComboBox>(u"cbSchool"_qs);
        QCOMPARE(province->currentText(), u"-- 选择省份 --"_qs);
        QVERIFY(!items(province).contains(u"地区1"_qs));
        choose(province, Province2);
        QCOMPARE(items(city), (QStringList{u"-- 选择城市 --"_qs, u"城东"_qs, u"城西"_qs}));
        choose(city, u"城东"_qs);
        // By pinyin: 甲 (jiǎ) before 乙 (yǐ), though 乙 comes first by code point.
        QCOMPARE(items(school), (QStringList{u"-- 选择驾校 --"_qs, SchoolA, SchoolB}));
        choose(school, SchoolA);
        choose(city, u"城西"_qs);
        QCOMPARE(items(school), (QStringList{u"-- 选择驾校 --"_qs, SchoolC}));
        QCOMPARE(school->currentIndex(), 0);
        choose(school, SchoolC);
        choose(province, Province3);
        QCOMPARE(city->currentIndex(), 0);
        QCOMPARE(items(school), QStringList{u"-- 选择驾校 --"_qs});

        // The first item of a level stores the empty text for it and every level below.
        choose(province, Province2);
        mw->find<QLineEdit>(u"edtEmpName"_qs)->setText(u"王小明"_qs);
        mw->find<QLineEdit>(u"edtEmpID"_qs)->setText(ValidId);
        mw->click(u"btnEmpRefer"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"提交成功！"_qs});
        const TDriverInfo &d = mw->ctx->DriverInfo;
        QCOMPARE(d.ProcName, Province2);
        QCOMPARE(d.CityName, QString());
        QCOMPARE(d.SchoolName, QString());
        QCOMPARE(d.SchoolLogoPath, QString());
        QCOMPARE(d.SchoolURL, QString());
    }

    void submitStoresTheSchoolAndFetchesItsLogo_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("school");
        QTest::addColumn<bool>("logo"); // a logo file inside SchoolPic
        QTest::newRow("with a logo") << Province2 << u"城东"_qs << SchoolA << true;
        QTest::newRow("without a logo") << Province2 << u"城东"_qs << SchoolB << false;
        QTest::newRow("logo name with folder parts") << Province3 << u"城北"_qs << SchoolD << false;
    }
    void submitStoresTheSchoolAndFetchesItsLogo()
    {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, school);
        QFETCH(bool, logo);
        auto mw = window();
        QVERIFY(mw);
        openProfile(*mw);
        choose(mw->find<QComboBox>(u"cbProvince"_qs), province);
        choose(mw->find<QComboBox>(u"cbCity"_qs), city);
        choose(mw->find<QComboBox>(u"cbSchool"_qs), school);
        const QString id = QStringLiteral("P%1%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QString::fromUtf8(QTest::currentDataTag()));
        mw->find<QLineEdit>(u"edtEmpName"_qs)->setText(u"O'Neil 王"_qs);
        mw->find<QLineEdit>(u"edtEmpID"_qs)->setText(id);
        mw->click(u"btnEmpRefer"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"提交成功！"_qs});

        const TDriverInfo &d = mw->ctx->DriverInfo;
        QCOMPARE(d.SchoolName, school);
        QCOMPARE(d.SchoolURL, u"https://school.example/"_qs);
        QCOMPARE(mw->w->windowTitle().endsWith(u"【"_qs + school + u"】"_qs), true);
        // The name with its quote arrives unchanged.
        QCOMPARE(
            hub.storeCount(
                u"SELECT count(*) FROM Emp WHERE EmpID = ? AND EmpName = ? AND SchoolName = ?"_qs,
                {id, u"O'Neil 王"_qs, school}),
            1);
        const QDir schoolPic(mw->dir.filePath(u"SchoolPic"_qs));
        const QLabel *header = mw->w->header()->imgSchoolLogo();
        if (!logo) {
            QCOMPARE(d.SchoolLogoPath, QString());
            QVERIFY(header->pixmap().isNull());
        } else {
            QCOMPARE(QFileInfo(d.SchoolLogoPath).absolutePath(), schoolPic.absolutePath());
            QVERIFY(QFile::exists(d.SchoolLogoPath));
            QVERIFY(!header->pixmap().isNull());
        }
        // Nothing is ever written outside the logo folder.
        QVERIFY(!QFile::exists(mw->dir.filePath(u"escape.png"_qs)));
        QVERIFY(!QFile::exists(QDir(mw->dir.path()).absoluteFilePath(u"../escape.png"_qs)));
        QVERIFY(schoolPic.entryList(QDir::Files).size() <= 1);
    }

    void choosingTheStoredPhotoKeepsIt()
    {
        auto mw = window();
        QVERIFY(mw);
        EmpInfoPage *page = openProfile(*mw);
        const QString chosen = mw->dir.filePath(u"my-photo.jpg"_qs);
        QImage photo(140, 155, QImage::Format_RGB32);
        photo.fill(QColor(200, 120, 60));
        QVERIFY(photo.save(chosen, "JPG"));
        const QByteArray bytes = fileBytes(chosen);
        QString next = chosen;
        EmpInfoPage::setPhotoChooser([&next](QWidget *) { return next; });
        auto *img = mw->find<QLabel>(u"imgEmpPic"_qs);
        QTest::mouseClick(img, Qt::LeftButton);
        const QString stored = mw->dir.filePath(u"EmpPic/学员头像.jpg"_qs);
        QCOMPARE(page->photoPath(), stored);
        QCOMPARE(fileBytes(stored), bytes);

        next = stored; // the stored photo itself, chosen again
        QTest::mouseClick(img, Qt::LeftButton);
        QCOMPARE(page->photoPath(), stored);
        QCOMPARE(fileBytes(stored), bytes);
        QVERIFY(!img->pixmap().isNull());
        QCOMPARE(MessageBox::takeShownTexts(), QStringList());
        EmpInfoPage::setPhotoChooser({});
    }

    void aFieldThatFailsWritesNothing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("name outside the code page")
            << u"edtEmpName"_qs << u"王😀"_qs << u"姓名中含有无法保存的字符，请修改后再提交！"_qs;
        QTest::newRow("wrong check digit") << u"edtEmpID"_qs << u"110105194912310021"_qs
                                           << u"身份证号码的校验位不正确，请核对后再提交！"_qs;
        QTest::newRow("age 12") << u"edtEmpAge"_qs << u"12"_qs
                                << u"年龄应为16至100岁，不填写请留空！"_qs;
        QTest::newRow("age beyond an integer")
            << u"edtEmpAge"_qs << u"99999999999"_qs << u"年龄应为16至100岁，不填写请留空！"_qs;
        QTest::newRow("short mobile")
            << u"edtEmpMobile"_qs << u"1380013"_qs << u"手机号码应为以1开头的11位数字！"_qs;
    }
    void aFieldThatFailsWritesNothing()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, message);
        auto mw = window();
        QVERIFY(mw);
        openProfile(*mw);
        const QString id = QStringLiteral("V%1%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QString::fromUtf8(QTest::currentDataTag()));
        mw->find<QLineEdit>(u"edtEmpName"_qs)->setText(u"王小明"_qs);
        mw->find<QLineEdit>(u"edtEmpID"_qs)->setText(id);
        mw->find<QLineEdit>(u"edtEmpMobile"_qs)->setText(u"13800138000"_qs);
        mw->find<QLineEdit>(u"edtEmpAge"_qs)->setText(u"30"_qs);
        mw->find<QLineEdit>(control)->setText(value);
        const QByteArray before = fileBytes(mw->settingsPath());
        mw->click(u"btnEmpRefer"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{message});
        QCOMPARE(fileBytes(mw->settingsPath()), before);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Emp WHERE EmpID = ?"_qs, {id}), 0);
    }

    // The school alone may be stored: an empty name and identity number are kept empty, and
    // nothing goes to the server without a number to file it under.
    void theProfileKeepsAnEmptyNameAndIdentityNumber()
    {
        auto mw = window();
        QVERIFY(mw);
        mw->ctx->settings().writeStrings(u"DriverInfo"_qs, {{u"Name"_qs, u"旧名"_qs}});
        openProfile(*mw);
        mw->find<QLineEdit>(u"edtEmpName"_qs)->setText(u"  "_qs);
        mw->find<QLineEdit>(u"edtEmpID"_qs)->clear();
        auto *province = mw->find<QComboBox>(u"cbProvince"_qs);
        choose(province, Province2);
        choose(mw->find<QComboBox>(u"cbCity"_qs), u"城东"_qs);
        choose(mw->find<QComboBox>(u"cbSchool"_qs), SchoolB);
        const int emps = hub.storeCount(u"SELECT count(*) FROM Emp"_qs);
        mw->click(u"btnEmpRefer"_qs);
        QCOMPARE(MessageBox::takeShownTexts(), QStringList{u"提交成功！"_qs});
        QCOMPARE(mw->ctx->DriverInfo.Name, QString());
        QCOMPARE(mw->ctx->DriverInfo.ID, QString());
        QCOMPARE(mw->ctx->DriverInfo.SchoolName, SchoolB);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Emp"_qs), emps);
        // The grade book still asks for both.
        mw->clickMenu(u"我的成绩"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 QStringList{u"没有设置学员身份证和姓名则不能查询成绩！"_qs});
    }

    // ---- the grade book ----

    void gradeBookListsTheLearnersRowsNewestFirst()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        QVERIFY(FixtureBank::addGrade(mw->ctx->dmMain, id, u"王小明"_qs, u"科目一"_qs, 96,
                                      u"2026-03-01 10:00:00"_qs, 2700));
        QVERIFY(FixtureBank::addGrade(mw->ctx->dmMain, u"other"_qs, u"别人"_qs, u"科目一"_qs, 80,
                                      u"2026-03-02 10:00:00"_qs));
        QVERIFY(FixtureBank::addGrade(mw->ctx->dmMain, id, u"王小明"_qs, u"科目四"_qs, 90,
                                      u"2026-03-03 10:00:00"_qs, 125));
        QVERIFY(FixtureBank::addGrade(mw->ctx->dmMain, u"other"_qs, u"别人"_qs, u"科目四"_qs, 99,
                                      u"2026-03-04 10:00:00"_qs));
        GradeQueryPage *page = openGrades(*mw);
        QCOMPARE(mw->currentPage(), u"tsGradeQuery"_qs);
        const auto &rows = page->model()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].Num, 2); // the other learner's newer row is number 1
        QCOMPARE(rows[0].SubName, u"科目四"_qs);
        const GradeListModel *model = page->model();
        QCOMPARE(model->index(0, 5).data().toString(), u" 2分 5秒"_qs);
        QCOMPARE(rows[1].Num, 4);
        QCOMPARE(model->index(1, 5).data().toString(), u" 45分 0秒"_qs);
        QCOMPARE(model->index(1, 7).data().toString(), u"否"_qs);
        QCOMPARE(model->index(1, 0).data().toInt(), 4);
        QCOMPARE(mw->text(u"lblApply1"_qs), u"科目一90分以上成绩1次，95分以上成绩1次。"_qs);
        QCOMPARE(mw->text(u"lblApply4"_qs), u"科目四90分以上成绩1次，95分以上成绩0次。"_qs);
        QCOMPARE(mw->text(u"lblMarkTitle"_qs),
                 u"用户信息："_qs + SchoolA + u" 王小明（"_qs + id + u"），"_qs);
        QVERIFY(mw->find<QPushButton>(u"btnDeleteGrade"_qs)->isEnabled());
    }

    void anEmptyBookDisablesDelete()
    {
        auto mw = window();
        QVERIFY(mw);
        learner(*mw);
        openGrades(*mw);
        QVERIFY(!mw->find<QPushButton>(u"btnDeleteGrade"_qs)->isEnabled());
        QCOMPARE(mw->text(u"lblApply1"_qs), u"科目一90分以上成绩0次，95分以上成绩0次。"_qs);
        QCOMPARE(mw->text(u"lblApply4"_qs), u"科目四90分以上成绩0次，95分以上成绩0次。"_qs);
    }

    void gradesNeedANameAndIdentityNumber()
    {
        auto mw = window();
        QVERIFY(mw);
        openProfile(*mw);
        mw->clickMenu(u"我的成绩"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 QStringList{u"没有设置学员身份证和姓名则不能查询成绩！"_qs});
        QCOMPARE(mw->currentPage(), u"tsEmpInfo"_qs);
    }

    void deleteRemovesTheSelectedRowOnly()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        // Two rows handed in within the same second, same subject.
        QVERIFY(FixtureBank::addGrade(mw->ctx->dmMain, id, u"王小明"_qs, u"科目一"_qs, 91,
                                      u"2026-03-01 10:00:00"_qs));
        QVERIFY(FixtureBank::addGrade(mw->ctx->dmMain, id, u"王小明"_qs, u"科目一"_qs, 97,
                                      u"2026-03-01 10:00:00"_qs));
        GradeQueryPage *page = openGrades(*mw);
        auto *grid = mw->find<QTableView>(u"dbgGradeData"_qs);
        const int row = page->model()->rows()[0].Mark == 97 ? 0 : 1;
        grid->selectRow(row);
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        mw->click(u"btnDeleteGrade"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 (QStringList{u"是否删除选中的成绩记录？"_qs, u"成绩删除成功！"_qs}));
        QCoreApplication::processEvents();
        QCOMPARE(localMarks(*mw, id, u"科目一"_qs), QList<int>{91});
        QCOMPARE(page->model()->rows().size(), 1);

        MessageBox::queueAnswer(MessageBox::Answer::No);
        mw->click(u"btnDeleteGrade"_qs);
        QCOMPARE(localMarks(*mw, id, u"科目一"_qs), QList<int>{91});
    }

    // ---- the application and the upload ----

    void applicationRule_data()
    {
        QTest::addColumn<QList<int>>("subject1");
        QTest::addColumn<QList<int>>("subject4");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("accepted");
        const QList<int> none;
        QTest::newRow("ten of 90-94 and four of 95+")
            << QList<int>{90, 91, 92, 93, 94, 90, 91, 92, 93, 94, 95, 96, 99, 100} << none
            << u"科目一90分以上成绩14次，95分以上成绩4次。"_qs << false;
        QTest::newRow("exactly ten with five of 95+")
            << QList<int>{90, 91, 92, 93, 94, 95, 96, 97, 98, 100, 89, 60} << QList<int>{92, 99}
            << u"科目一90分以上成绩10次，95分以上成绩5次。"_qs << true;
        QTest::newRow("the boundaries 90 and 95 count")
            << QList<int>{90, 90, 90, 90, 90, 95, 95, 95, 95, 95} << none
            << u"科目一90分以上成绩10次，95分以上成绩5次。"_qs << true;
        QTest::newRow("89 and 94 fall short")
            << QList<int>{89, 90, 90, 90, 90, 94, 95, 95, 95, 95} << none
            << u"科目一90分以上成绩9次，95分以上成绩4次。"_qs << false;
        QTest::newRow("the other subject's results do not count")
            << QList<int>{90, 95, 95, 95, 95, 95}
            << QList<int>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100}
            << u"科目一90分以上成绩6次，95分以上成绩5次。"_qs << false;
    }
    void applicationRule()
    {
        QFETCH(QList<int>, subject1);
        QFETCH(QList<int>, subject4);
        QFETCH(QString, label);
        QFETCH(bool, accepted);
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        QVERIFY(addGrades(*mw, id, u"科目一"_qs, subject1));
        QVERIFY(addGrades(*mw, id, u"科目四"_qs, subject4));
        openGrades(*mw);
        QCOMPARE(mw->text(u"lblApply1"_qs), label);

        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*mw, u"科目一"_qs);
        QCoreApplication::processEvents();
        QList<int> qualifying, staying;
        for (int m : subject1)
            (m >= 90 ? qualifying : staying).append(m);
        std::sort(staying.begin(), staying.end());
        QList<int> all = subject1;
        std::sort(all.begin(), all.end());
        QList<int> other = subject4;
        std::sort(other.begin(), other.end());
        if (accepted) {
            QCOMPARE(MessageBox::takeShownTexts(),
                     (QStringList{u"你已符合申请资格，是否现在申请报考？"_qs,
                                  u"您已成功申请报考！"_qs}));
            QCOMPARE(serverGrades(id), qualifying.size());
            QCOMPARE(localMarks(*mw, id, u"科目一"_qs), staying);
        } else {
            QCOMPARE(
                MessageBox::takeShownTexts(),
                QStringList{
                    u"成绩不得少于10次90分以上，5次95分以上，请达到规定次数后再申请报考！"_qs});
            QCOMPARE(serverGrades(id), 0);
            QCOMPARE(localMarks(*mw, id, u"科目一"_qs), all);
        }
        QCOMPARE(localMarks(*mw, id, u"科目四"_qs), other);
    }

    void applicationNeedsASchool()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw, QString());
        QVERIFY(addGrades(*mw, id, u"科目四"_qs, QList<int>(10, 100)));
        applyFor(*mw, u"科目四"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 QStringList{u"请在个人信息中设置您的所属驾校，设置后再申请报考！"_qs});
        QCOMPARE(localMarks(*mw, id, u"科目四"_qs).size(), 10);
    }

    // One rule for a row's subject: what the counts take is exactly what the upload sends.
    void subjectRule_data()
    {
        QTest::addColumn<QString>("subName");
        QTest::addColumn<QString>("countedAs"); // empty: neither counted nor sent
        QTest::newRow("科目一") << u"科目一"_qs << u"科目一"_qs;
        QTest::newRow("科目四") << u"科目四"_qs << u"科目四"_qs;
        QTest::newRow("科目二") << u"科目二"_qs << QString();
        QTest::newRow("科目三") << u"科目三"_qs << QString();
        QTest::newRow("科目4") << u"科目4"_qs << QString();
        QTest::newRow("blank after") << u"科目四 "_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void subjectRule()
    {
        QFETCH(QString, subName);
        QFETCH(QString, countedAs);
        QCOMPARE(GradeBook::isExamSubject(subName), !countedAs.isEmpty());
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        QVERIFY(addGrades(*mw, id, subName, QList<int>(10, 100)));
        openGrades(*mw);
        const int n1 = countedAs == u"科目一" ? 10 : 0;
        const int n4 = countedAs == u"科目四" ? 10 : 0;
        QCOMPARE(mw->text(u"lblApply1"_qs),
                 QStringLiteral("科目一90分以上成绩%1次，95分以上成绩%1次。").arg(n1));
        QCOMPARE(mw->text(u"lblApply4"_qs),
                 QStringLiteral("科目四90分以上成绩%1次，95分以上成绩%1次。").arg(n4));
        for (const QString &subject : {u"科目一"_qs, u"科目四"_qs}) {
            MessageBox::queueAnswer(MessageBox::Answer::Yes);
            applyFor(*mw, subject);
            QCoreApplication::processEvents();
            if (subject == countedAs)
                QCOMPARE(MessageBox::takeShownTexts(),
                         (QStringList{u"你已符合申请资格，是否现在申请报考？"_qs,
                                      u"您已成功申请报考！"_qs}));
            else
                QCOMPARE(MessageBox::takeShownTexts(),
                         QStringList{u"成绩不得少于10次90分以上，5次95分以上，"
                                     u"请达到规定次数后再申请报考！"_qs});
        }
        QCOMPARE(serverGrades(id), countedAs.isEmpty() ? 0 : 10);
        QCOMPARE(localMarks(*mw, id, subName).size(), countedAs.isEmpty() ? 10 : 0);
    }

    // Grades the server refuses are never taken as accepted: every local row stays, and the
    // message says how many and why.
    void aSchoolTheServerDoesNotKnowRefusesEveryGradeAndSaysSo()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString gone = u"已撤销驾校"_qs; // chosen once, no longer on the server
        const QString id = learner(*mw, gone);
        QVERIFY(addGrades(*mw, id, u"科目一"_qs, QList<int>(12, 96)));
        const QString why = u"驾校服务器上没有您所属的驾校“已撤销驾校”，12条成绩（共12条）未被接收，"
                            u"成绩已保留在成绩单中。请在个人信息中重新选择所属驾校后再申请报考！"_qs;
        for (int attempt = 0; attempt < 2; ++attempt) { // a retry says the same, not less
            MessageBox::queueAnswer(MessageBox::Answer::Yes);
            applyFor(*mw, u"科目一"_qs);
            QCOMPARE(MessageBox::takeShownTexts(),
                     (QStringList{u"你已符合申请资格，是否现在申请报考？"_qs, why}));
            QCOMPARE(mw->w->gradeQueryPage()->lastUpload(), GradeUpload::Outcome::Refused);
            QCOMPARE(localMarks(*mw, id, u"科目一"_qs).size(), 12);
            QCOMPARE(serverGrades(id), 0);
        }
    }

    void oneRefusedGradeIsNoSuccess()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        // The server takes marks from 0 to 100 only.
        QVERIFY(addGrades(*mw, id, u"科目一"_qs, QList<int>(11, 96) << 101));
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*mw, u"科目一"_qs);
        QCOMPARE(MessageBox::takeShownTexts(),
                 (QStringList{u"你已符合申请资格，是否现在申请报考？"_qs,
                              u"驾校服务器未接收1条成绩（共12条），成绩已保留在成绩单中，"
                              u"请确认所属驾校后重新申请报考！"_qs}));
        QCOMPARE(mw->w->gradeQueryPage()->lastUpload(), GradeUpload::Outcome::Refused);
        QCOMPARE(localMarks(*mw, id, u"科目一"_qs).size(), 12);
        QCOMPARE(serverGrades(id), 11);
    }

    void aServerStoppedMidUploadDeletesNothingAndARetryCompletes()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        QVERIFY(addGrades(*mw, id, u"科目一"_qs, QList<int>(12, 98)));
        int attempted = 0;
        bool stopped = false;
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*mw, u"科目一"_qs, [&](QProgressBar *bar) {
            QCOMPARE(bar->maximum(), 13);
            attempted = bar->value();
            if (attempted >= 2 && !stopped) {
                stopped = true;
                hub.stop();
            }
        });
        QVERIFY(stopped);
        const QStringList shown = MessageBox::takeShownTexts();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].startsWith(u"无法连接远程服务器"_qs));
        QCOMPARE(mw->w->gradeQueryPage()->lastUpload(), GradeUpload::Outcome::Unreachable);
        QCOMPARE(localMarks(*mw, id, u"科目一"_qs).size(), 12);

        QVERIFY(hub.start());
        const int stored = serverGrades(id);
        QVERIFY2(stored >= 2 && stored < 12, qPrintable(QString::number(stored)));
        QVERIFY(hub.useFrom(mw->dir.path()));
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*mw, u"科目一"_qs);
        QCOMPARE(MessageBox::takeShownTexts().last(), u"您已成功申请报考！"_qs);
        QCOMPARE(serverGrades(id), 12); // each grade once
        QCOMPARE(localMarks(*mw, id, u"科目一"_qs).size(), 0);
    }

    void cancelStopsBetweenCallsAndKeepsTheRows()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        QVERIFY(addGrades(*mw, id, u"科目四"_qs, QList<int>(12, 100)));
        bool cancelled = false;
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*mw, u"科目四"_qs, [&](QProgressBar *bar) {
            if (bar->value() >= 1 && !cancelled) {
                cancelled = true;
                QTest::mouseClick(bar->window()->findChild<QPushButton *>(u"btnCancel"_qs),
                                  Qt::LeftButton);
            }
        });
        QVERIFY(cancelled);
        QCOMPARE(MessageBox::takeShownTexts().last(), u"已取消申请报考，成绩已保留在成绩单中。"_qs);
        QCOMPARE(localMarks(*mw, id, u"科目四"_qs).size(), 12);
        QVERIFY(serverGrades(id) < 12);
    }

    void anIdentityRegisteredOnAnotherComputerKeepsEveryLocalRow()
    {
        const QString id = QStringLiteral("K%1").arg(QCoreApplication::applicationPid());
        auto submit = [&](MainWindow &mw) {
            openProfile(mw);
            mw.find<QLineEdit>(u"edtEmpName"_qs)->setText(u"王小明"_qs);
            mw.find<QLineEdit>(u"edtEmpID"_qs)->setText(id);
            mw.click(u"btnEmpRefer"_qs);
            return MessageBox::takeShownTexts();
        };
        {
            auto first = window(); // the computer that registers the number first
            QVERIFY(first);
            QCOMPARE(submit(*first), QStringList{u"提交成功！"_qs});
        }
        auto other = window();
        QVERIFY(other);
        QCOMPARE(submit(*other), QStringList{LearnerKeyRefusedText});
        QCOMPARE(other->ctx->DriverInfo.ID, id); // the local save stands

        other->ctx->writeDriverInfo(u"SchoolName"_qs, SchoolA);
        QVERIFY(addGrades(*other, id, u"科目一"_qs, QList<int>(12, 96)));
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*other, u"科目一"_qs);
        QCOMPARE(MessageBox::takeShownTexts().last(), LearnerKeyRefusedText);
        QCOMPARE(other->w->gradeQueryPage()->lastUpload(),
                 GradeUpload::Outcome::RegisteredElsewhere);
        QCOMPARE(localMarks(*other, id, u"科目一"_qs).size(), 12);
        QCOMPARE(serverGrades(id), 0);
    }

    void theTrayQuitUnderAnUploadSaysTheUploadMustEndFirst()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        QVERIFY(addGrades(*mw, id, u"科目一"_qs, QList<int>(12, 95)));
        bool asked = false;
        bool visible = false;
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*mw, u"科目一"_qs, [&](QProgressBar *bar) {
            if (bar->value() >= 1 && !asked) {
                asked = true;
                mw->w->miShowMainFormClick(u"退出系统(&Q)"_qs);
                visible = mw->w->isVisible();
            }
        });
        QVERIFY(asked);
        QVERIFY(visible);
        QCOMPARE(MessageBox::takeShownTexts(),
                 (QStringList{u"你已符合申请资格，是否现在申请报考？"_qs, TfrmMain::UploadRunningText,
                              u"您已成功申请报考！"_qs}));
        QCOMPARE(serverGrades(id), 12);
        QVERIFY(mw->w->isVisible()); // and no quit follows the upload
    }

    void theProgramDoesNotQuitUnderAnUpload()
    {
        auto mw = window();
        QVERIFY(mw);
        const QString id = learner(*mw);
        QVERIFY(addGrades(*mw, id, u"科目一"_qs, QList<int>(12, 95)));
        bool askedToQuit = false;
        bool visibleAfterAsking = false;
        bool uploadWindowClosable = true;
        MessageBox::queueAnswer(MessageBox::Answer::Yes);
        applyFor(*mw, u"科目一"_qs, [&](QProgressBar *bar) {
            if (bar->value() >= 1 && !askedToQuit) {
                askedToQuit = true;
                mw->w->quitProgram();
                bar->window()->close();
                visibleAfterAsking = mw->w->isVisible();
                uploadWindowClosable = !bar->window()->isVisible();
            }
        });
        QVERIFY(askedToQuit);
        QVERIFY(visibleAfterAsking);
        QVERIFY(!uploadWindowClosable);
        QCOMPARE(serverGrades(id), 12);
        QCOMPARE(localMarks(*mw, id, u"科目一"_qs).size(), 0);
        QVERIFY(!mw->w->isVisible()); // the quit follows once the upload has ended
    }
};

QTEST_MAIN(TestRecords)
#include "test_records.moc"
