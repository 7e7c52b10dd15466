#include "Certificate.h"
#include "common/HubFixture.h"
#include "common/Tap.h"
#include "core/AppContext.h"
#include "base/IniFile.h"
#include "core/MessageBox.h"
#include "base/Random.h"
#include "core/TdmMain.h"
#include "wire/CommandText.h"
#include "school/Remote.h"
#include "school/TSocketConnection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using CommandText::build;
using Params = QList<CommandText::Param>;

namespace {

const QString SchoolA = u"甲驾校"_qs;
const QString SchoolB = u"乙驾校"_qs;
const QString PasswordA = u"pa'ss word, long"_qs;
const QString PasswordB = u"b-secret-of-twelve"_qs;
const QByteArray LogoBytes = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00\x01", 19);

QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyy-MM-dd"_qs);
}
QString firstMoment(int offset = -1)
{
    return day(offset) + u" 00:00:00"_qs;
}
QString lastMoment(int offset = 1)
{
    return day(offset) + u" 23:59:59"_qs;
}

QString gradeCommand(const QString &id, const QString &name, const QString &school,
                     const QString &subject, qint64 mark, const QString &referDate,
                     qint64 useTime = 1500)
{
    return build(u"proc_Insert_SchoolEmpGrade"_qs,
                 Params{u""_qs, id, name, u"男"_qs, u"13800000000"_qs, qint64(30), u"某路1号"_qs,
                        u"/home/x/学员头像.jpg"_qs, school, subject, useTime, mark, referDate});
}

QString gradeQuery(const QString &school, const QString &idFilter = {},
                   const QString &nameFilter = {})
{
    return build(u"proc_Select_SchoolEmpGrade"_qs,
                 Params{idFilter, nameFilter, firstMoment(), lastMoment(), qint64(0), school});
}

QString gradeDelete(const QString &id, const QString &name, const QString &from = firstMoment(),
                    const QString &to = lastMoment())
{
    return build(u"proc_Delete_SchoolEmpGrade"_qs, Params{id, name, from, to});
}

QString loginCommand(const QString &id, const QString &password)
{
    return build(u"proc_Select_SchoolUser"_qs, Params{id, password});
}

QStringList shownTexts()
{
    QStringList out;
    const auto shown = MessageBox::takeShown();
    for (const auto &s : shown)
        out.append(MessageBox::kindName(s.kind) + u':' + s.caption + u':' + s.text);
    return out;
}

QString errorBox(const QString &text)
{
    return u"error:信息:"_qs + text;
}

// Points the remote calls at a port with the given [Server] settings.
void useEndpoint(const QString &folder, quint16 port, const QString &transport, const QString &pin)
{
    IniFile ini(QDir(folder).filePath(u"Install.ini"_qs));
    ini.writeString(ServerSection, u"Address"_qs, u"127.0.0.1"_qs);
    for (int i = 1; i <= 3; ++i)
        ini.writeInteger(ServerSection, QStringLiteral("Port%1").arg(i), port);
    ini.writeString(ServerSection, u"Transport"_qs, transport);
    ini.writeString(ServerSection, u"CertificateSHA256"_qs, pin);
    ChooseServer(ini);
}

} // namespace

class TestRemote : public QObject
{
    Q_OBJECT

    HubFixture hub;
    QTemporaryDir install;

    bool login(const QString &id, const QString &password, TClientDataSet &cds)
    {
        return ExecRemote(cds, loginCommand(id, password), u"Active"_qs, true) &&
               cds.recordCount() == 1 && cds.asInt(u"Result"_qs) != -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageBox::setRecording(true);
        QFile logo(hub.folder() + u"/logo.png"_qs);
        QVERIFY(logo.open(QIODevice::WriteOnly));
        logo.write(LogoBytes);
        logo.close();
        QCOMPARE(
            hub.admin({u"add-school"_qs, u"--name"_qs, SchoolA, u"--area"_qs, u"2"_qs, u"--city"_qs,
                       u"广州"_qs, u"--phone"_qs, u"020-1"_qs, u"--address"_qs, u"O'Brien 路1号"_qs,
                       u"--url"_qs, u"https://a.example/"_qs, u"--logo"_qs, logo.fileName()}),
            0);
        QCOMPARE(hub.admin({u"add-school"_qs, u"--name"_qs, SchoolB, u"--area"_qs, u"3"_qs,
                            u"--city"_qs, u"北京"_qs}),
                 0);
        QCOMPARE(hub.admin({u"add-user"_qs, u"--login"_qs, u"a-user"_qs, u"--school"_qs, SchoolA},
                           PasswordA.toUtf8() + '\n'),
                 0);
        QCOMPARE(hub.admin({u"add-user"_qs, u"--login"_qs, u" b-user"_qs, u"--school"_qs, SchoolB},
                           PasswordB.toUtf8() + "\r\n"),
                 0);
        QCOMPARE(
            hub.admin({u"set-url"_qs, u"WebSchoolURL"_qs, u"https://portal.example/?a='1'"_qs}), 0);
        QCOMPARE(hub.admin({u"set-url"_qs, u"SchoolIDRegisterURL"_qs, u"https://reg.example/"_qs}),
                 0);
        QCOMPARE(hub.admin({u"set-version"_qs, u"V9.26"_qs}), 0);
        QCOMPARE(hub.admin({u"set-version"_qs, u"V10.0"_qs}), 0);
        QVERIFY(hub.start({u"--login-window"_qs, u"2"_qs, u"--login-failures"_qs, u"3"_qs,
                           u"--request-timeout"_qs, u"2000"_qs}));
        QVERIFY(hub.useFrom(install.path()));
    }

    void init()
    {
        MessageBox::takeShown();
        SetSessionToken({});
    }

    void namedAddressesAndVersion_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("contents");
        QTest::newRow("named address") << u"exec proc_Select_DBInfo 'WebSchoolURL'"_qs
                                       << QStringList{u"https://portal.example/?a='1'"_qs};
        QTest::newRow("fixed text with trailing blank")
            << u"exec proc_Select_DBInfo 'SchoolIDRegisterURL' "_qs
            << QStringList{u"https://reg.example/"_qs};
        QTest::newRow("unknown name gives no row")
            << u"exec proc_Select_DBInfo 'VideoTeachURL'"_qs << QStringList{};
        QTest::newRow("newest version")
            << u"exec proc_Select_ExeVersion "_qs << QStringList{u"V10.0"_qs};
    }
    void namedAddressesAndVersion()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, contents);
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, command, u"Active"_qs, false));
        QStringList got;
        for (; !cds.eof(); cds.next())
            got.append(cds.asText(u"InfoContent"_qs));
        QCOMPARE(got, contents);
        QCOMPARE(shownTexts(), QStringList{});
    }

    void feedbackWithQuotesArrivesUnchanged()
    {
        const QString title = u"it's ''odd'' '"_qs;
        const QString content = u"  第一行\n'second' line  "_qs;
        TClientDataSet cds;
        QVERIFY(ExecRemote(
            cds, build(u"proc_Insert_Feedback"_qs, Params{u""_qs, u"O'Neil"_qs, title, content}),
            u"Execute"_qs, true));
        QCOMPARE(
            hub.storeCount(u"SELECT count(*) FROM Feedback WHERE EmpName = ? AND Title = ? AND "
                           "Content = ?"_qs,
                           {u"O'Neil"_qs, title, content}),
            1);
    }

    void schoolListHasTheEightFields()
    {
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, u"exec proc_Select_SchoolInfo "_qs, u"open"_qs, false));
        QCOMPARE(cds.columns(),
                 (QStringList{u"SchoolID"_qs, u"SchoolName"_qs, u"AreaID"_qs, u"CityName"_qs,
                              u"Phone"_qs, u"Address"_qs, u"MainURL"_qs, u"LogoImg"_qs}));
        QCOMPARE(cds.recordCount(), 2);
        QCOMPARE(cds.asText(u"SchoolName"_qs), SchoolA);
        QCOMPARE(cds.asInt(u"AreaID"_qs), 2);
        QCOMPARE(cds.asText(u"Address"_qs), u"O'Brien 路1号"_qs);
        QCOMPARE(cds.asText(u"MainURL"_qs), u"https://a.example/"_qs);
        QCOMPARE(cds.asText(u"LogoImg"_qs),
                 QStringLiteral("School%1.png").arg(cds.asInt(u"SchoolID"_qs)));
        cds.next();
        QCOMPARE(cds.asText(u"SchoolName"_qs), SchoolB);
        QCOMPARE(cds.asText(u"LogoImg"_qs), QString());
    }

    void logoIsTheFileBytesOrNull_data()
    {
        QTest::addColumn<QString>("school");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("with logo") << SchoolA << 1 << LogoBytes;
        QTest::newRow("without logo") << SchoolB << 1 << QByteArray();
        QTest::newRow("unknown school") << u"丙's"_qs << 0 << QByteArray();
    }
    void logoIsTheFileBytesOrNull()
    {
        QFETCH(QString, school);
        QFETCH(int, rows);
        QFETCH(QByteArray, bytes);
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, build(u"proc_Select_SchoolInfo_LogoImg"_qs, Params{school}),
                           u"open"_qs, false));
        QCOMPARE(cds.recordCount(), rows);
        QCOMPARE(cds.isNull(u"LogoImg"_qs), bytes.isEmpty());
        QCOMPARE(cds.value(u"LogoImg"_qs).toByteArray(), bytes);
    }

    void learnerIsCreatedThenUpdatedByIdentityNumber()
    {
        auto profile = [](const QString &name, qint64 age, const QString &school) {
            return build(u"proc_Add_Update_EmpInfo"_qs,
                         Params{u""_qs, name, u"44010119900101001X"_qs, u"女"_qs, u"139"_qs, age,
                                u"addr"_qs, u"/p.jpg"_qs, school});
        };
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, profile(u"D'Arcy"_qs, 20, SchoolA), u"execute"_qs, false));
        QVERIFY(ExecRemote(cds, profile(u"D'Arcy Li"_qs, 21, u""_qs), u"execute"_qs, false));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Emp WHERE EmpID = '44010119900101001X'"_qs),
                 1);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Emp WHERE EmpName = ? AND EmpAge = 21 AND "
                                "SchoolName = ''"_qs,
                                {u"D'Arcy Li"_qs}),
                 1);
        // Without an identity number there is nothing to key the learner by.
        QVERIFY(!ExecRemote(
            cds,
            build(u"proc_Add_Update_EmpInfo"_qs, Params{u""_qs, u"x"_qs, u""_qs, u"男"_qs, u""_qs,
                                                        qint64(0), u""_qs, u""_qs, u""_qs}),
            u"execute"_qs, false));
    }

    void gradeSentTwiceIsStoredOnce()
    {
        const QString cmd = gradeCommand(u"G1"_qs, u"Twice"_qs, SchoolA, u"科目一"_qs, 96,
                                         u"2013-05-24 09:07:05"_qs);
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, cmd, u"Execute"_qs, false));
        QVERIFY(ExecRemote(cds, cmd, u"Execute"_qs, false));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'G1'"_qs), 1);
        // Another hand-in time is another grade.
        QVERIFY(ExecRemote(cds,
                           gradeCommand(u"G1"_qs, u"Twice"_qs, SchoolA, u"科目一"_qs, 96,
                                        u"2013-05-24 09:07:06"_qs),
                           u"Execute"_qs, false));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'G1' AND "
                                "ReferDate = '2013-05-24 09:07:05'"_qs),
                 1);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'G1'"_qs), 2);
    }

    void gradeIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("unknown school") << gradeCommand(
            u"G2"_qs, u"n"_qs, u"No such"_qs, u"科目一"_qs, 95, u"2013-05-24 09:07:05"_qs);
        QTest::newRow("unknown subject") << gradeCommand(u"G2"_qs, u"n"_qs, SchoolA, u"科目二"_qs,
                                                         95, u"2013-05-24 09:07:05"_qs);
        QTest::newRow("mark over 100") << gradeCommand(u"G2"_qs, u"n"_qs, SchoolA, u"科目四"_qs,
                                                       101, u"2013-05-24 09:07:05"_qs);
        QTest::newRow("time not a date") << gradeCommand(u"G2"_qs, u"n"_qs, SchoolA, u"科目四"_qs,
                                                         95, u"2013-02-30 09:07:05"_qs);
    }
    void gradeIsRefused()
    {
        QFETCH(QString, command);
        TClientDataSet cds;
        QVERIFY(!ExecRemote(cds, command, u"Execute"_qs, false));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'G2'"_qs), 0);
    }

    // Times are plain wall-clock texts: one that the server's own clock skips for daylight
    // saving is still a time.
    void wallClockTimesDoNotDependOnTheServersZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("mode");
        QTest::newRow("hand-in time in a spring-forward gap")
            << u"America/New_York"_qs
            << gradeCommand(u"Z1"_qs, u"Zed"_qs, SchoolA, u"科目一"_qs, 96,
                            u"2013-03-10 02:30:00"_qs)
            << u"Execute"_qs;
        QTest::newRow("grade list from a skipped midnight")
            << u"America/Sao_Paulo"_qs
            << build(u"proc_Select_SchoolEmpGrade"_qs,
                     Params{u""_qs, u""_qs, u"2018-11-04 00:00:00"_qs, u"2018-11-04 23:59:59"_qs,
                            qint64(0), SchoolA})
            << u"open"_qs;
        QTest::newRow("grade delete from a skipped midnight")
            << u"America/Sao_Paulo"_qs
            << gradeDelete(u"Z1"_qs, u"Zed"_qs, u"2018-11-04 00:00:00"_qs,
                           u"2018-11-04 23:59:59"_qs)
            << u"Execute"_qs;
    }
    void wallClockTimesDoNotDependOnTheServersZone()
    {
        QFETCH(QString, zone);
        QFETCH(QString, command);
        QFETCH(QString, mode);
        HubFixture zoned;
        QCOMPARE(zoned.admin({u"add-school"_qs, u"--name"_qs, SchoolA, u"--area"_qs, u"2"_qs,
                              u"--city"_qs, u"广州"_qs}),
                 0);
        QCOMPARE(zoned.admin({u"add-user"_qs, u"--login"_qs, u"a-user"_qs, u"--school"_qs, SchoolA},
                             PasswordA.toUtf8() + '\n'),
                 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TZ"_qs, zone);
        zoned.setEnvironment(environment);
        QVERIFY(zoned.start());
        QTemporaryDir zonedInstall;
        QVERIFY(zoned.useFrom(zonedInstall.path()));
        TClientDataSet cds;
        const bool signedIn = login(u"a-user"_qs, PasswordA, cds);
        const bool ok = ExecRemote(cds, command, mode, true);
        const QStringList shown = shownTexts();
        zoned.stop();
        QVERIFY(hub.useFrom(install.path()));
        QVERIFY(signedIn);
        QVERIFY(ok);
        QCOMPARE(shown, QStringList{});
    }

    void modeIsComparedWithoutCase_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("rows");
        QTest::newRow("Execute") << u"Execute"_qs << false;
        QTest::newRow("execute") << u"execute"_qs << false;
        QTest::newRow("EXECUTE") << u"EXECUTE"_qs << false;
        QTest::newRow("open") << u"open"_qs << true;
        QTest::newRow("OPEN") << u"OPEN"_qs << true;
        QTest::newRow("Active") << u"Active"_qs << true;
    }
    void modeIsComparedWithoutCase()
    {
        QFETCH(QString, mode);
        QFETCH(bool, rows);
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, u"exec proc_Select_SchoolInfo "_qs, mode, true));
        QCOMPARE(cds.isOpen(), rows);
        QCOMPARE(cds.recordCount(), rows ? 2 : 0);
    }

    void unreachableServerReportsTheFirstMessage_data()
    {
        QTest::addColumn<bool>("showErrors");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("with errors") << true << QStringList{errorBox(ConnectFailedText)};
        QTest::newRow("without") << false << QStringList{};
    }
    void unreachableServerReportsTheFirstMessage()
    {
        QFETCH(bool, showErrors);
        QFETCH(QStringList, boxes);
        QTemporaryDir elsewhere;
        IniFile ini(elsewhere.filePath(u"Install.ini"_qs));
        const quint16 port = HubFixture::closedPort();
        for (int i = 1; i <= 3; ++i)
            ini.writeInteger(ServerSection, QStringLiteral("Port%1").arg(i), port);
        ChooseServer(ini);
        TClientDataSet cds;
        cds.setCommandText(u"kept"_qs);
        const bool ok = ExecRemote(cds, u"exec proc_Select_SchoolInfo "_qs, u"open"_qs, showErrors);
        QVERIFY(hub.useFrom(install.path()));
        QVERIFY(!ok);
        QCOMPARE(shownTexts(), boxes);
        // The dataset was never bound to the unreachable server.
        QCOMPARE(cds.commandText(), u"kept"_qs);
    }

    void refusedCommandReportsTheSecondMessage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("unknown procedure") << u"exec proc_Drop_Everything "_qs;
        QTest::newRow("wrong count") << u"exec proc_Select_DBInfo 'a','b'"_qs;
        QTest::newRow("integer for text") << u"exec proc_Select_DBInfo 5"_qs;
        QTest::newRow("text for integer")
            << u"exec proc_Select_SchoolEmpGrade '','','a','b','0',''"_qs;
        QTest::newRow("unterminated quote") << u"exec proc_Select_DBInfo 'WebSchoolURL"_qs;
        QTest::newRow("quote inside text") << u"exec proc_Select_DBInfo 'Web'SchoolURL'"_qs;
        QTest::newRow("statement after the call")
            << u"exec proc_Select_DBInfo 'x'; DELETE FROM School --"_qs;
    }
    void refusedCommandReportsTheSecondMessage()
    {
        QFETCH(QString, command);
        TClientDataSet cds;
        QVERIFY(!ExecRemote(cds, command, u"open"_qs, true));
        QCOMPARE(shownTexts(), QStringList{errorBox(CommandFailedText)});
        QVERIFY(!cds.isOpen());
        QVERIFY(!ExecRemote(cds, command, u"open"_qs, false));
        QCOMPARE(shownTexts(), QStringList{});
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM School"_qs), 2);
    }

    void rowsStayReadableAfterTheServerIsGone()
    {
        HubFixture other;
        QCOMPARE(other.admin({u"init-demo"_qs}), 0);
        QVERIFY(other.start());
        QTemporaryDir otherInstall;
        QVERIFY(other.useFrom(otherInstall.path()));
        TClientDataSet cds;
        const bool ok = ExecRemote(cds, u"exec proc_Select_SchoolInfo "_qs, u"open"_qs, false);
        other.stop();
        QVERIFY(hub.useFrom(install.path()));
        QVERIFY(ok);
        QVERIFY(cds.remoteServer() == nullptr);
        QCOMPARE(cds.recordCount(), 1);
        QCOMPARE(cds.asText(u"SchoolName"_qs), u"文德演示驾校"_qs);
        cds.next();
        QVERIFY(cds.eof());
        QVERIFY(cds.value(u"SchoolName"_qs).isNull());
    }

    void loginReturnsTheSchoolAndKeepsTheTokenOutOfTheRows()
    {
        TClientDataSet cds;
        QVERIFY(login(u"a-user"_qs, PasswordA, cds));
        QCOMPARE(cds.columns(), (QStringList{u"Result"_qs, u"SchoolID"_qs, u"SchoolName"_qs}));
        QCOMPARE(cds.asText(u"SchoolName"_qs), SchoolA);
        QVERIFY(cds.asInt(u"SchoolID"_qs) > 0);
        QCOMPARE(SessionToken().size(), 64);
        for (int c = 0; c < cds.columns().size(); ++c)
            QVERIFY(cds.value(c).toString() != SessionToken());
        // The ID is taken exactly as typed.
        QVERIFY(login(u" b-user"_qs, PasswordB, cds));
        QCOMPARE(cds.asText(u"SchoolName"_qs), SchoolB);
    }

    void refusedLoginGivesMinusOne_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << u"a-user"_qs << u"pa''ss word"_qs;
        QTest::newRow("trimmed ID") << u"b-user"_qs << PasswordB;
        QTest::newRow("unknown ID") << u"nobody"_qs << u"x"_qs;
    }
    void refusedLoginGivesMinusOne()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, loginCommand(id, password), u"Active"_qs, true));
        QCOMPARE(cds.recordCount(), 1);
        QCOMPARE(cds.asInt(u"Result"_qs), -1);
        QVERIFY(SessionToken().isEmpty());
        QVERIFY(cds.replySession().isEmpty());
    }

    void backendSeesAndDeletesOnlyItsOwnSchool()
    {
        TClientDataSet cds;
        const QString t = u"2013-05-24 09:07:0"_qs;
        for (const auto &[id, name, school, subject, mark, sec] :
             {std::tuple{u"A1"_qs, u"Ann"_qs, SchoolA, u"科目一"_qs, 95, 1},
              std::tuple{u"A1"_qs, u"Ann"_qs, SchoolA, u"科目一"_qs, 92, 2},
              std::tuple{u"A1"_qs, u"Ann"_qs, SchoolA, u"科目四"_qs, 98, 3},
              std::tuple{u"A2"_qs, u"Bo'b"_qs, SchoolA, u"科目四"_qs, 90, 4},
              std::tuple{u"B1"_qs, u"Cy"_qs, SchoolB, u"科目一"_qs, 99, 5}}) {
            QVERIFY(ExecRemote(
                cds, gradeCommand(id, name, school, subject, mark, t + QString::number(sec)),
                u"Execute"_qs, false));
        }

        QVERIFY(login(u"a-user"_qs, PasswordA, cds));
        TClientDataSet grades;
        QVERIFY(ExecRemote(grades, gradeQuery(SchoolA), u"open"_qs, true));
        QCOMPARE(grades.columns(),
                 (QStringList{u"Num"_qs, u"EmpName"_qs, u"EmpID"_qs, u"EmpSex"_qs, u"EmpMobile"_qs,
                              u"EmpAge"_qs, u"SubRemark1"_qs, u"SubRemark4"_qs}));
        QMap<QString, QString> seen;
        QList<int> nums;
        for (; !grades.eof(); grades.next()) {
            nums.append(grades.asInt(u"Num"_qs));
            seen.insert(grades.asText(u"EmpID"_qs), grades.asText(u"EmpName"_qs) + u'|' +
                                                        grades.asText(u"SubRemark1"_qs) + u'|' +
                                                        grades.asText(u"SubRemark4"_qs));
        }
        QVERIFY(seen.contains(u"A1"_qs) && seen.contains(u"A2"_qs));
        QVERIFY(!seen.contains(u"B1"_qs));
        QCOMPARE(seen.value(u"A1"_qs), u"Ann|1/2|1/1"_qs);
        QCOMPARE(seen.value(u"A2"_qs), u"Bo'b|0/0|0/1"_qs);
        QCOMPARE(nums.first(), 1);
        QCOMPARE(nums.last(), int(nums.size()));

        // Filters match a part of the ID or the name.
        QVERIFY(ExecRemote(grades, gradeQuery(SchoolA, u"a2"_qs), u"open"_qs, true));
        QCOMPARE(grades.recordCount(), 1);
        QVERIFY(ExecRemote(grades, gradeQuery(SchoolA, {}, u"o'b"_qs), u"open"_qs, true));
        QCOMPARE(grades.recordCount(), 1);

        // Another school's name is refused, and its learner cannot be deleted from here.
        QVERIFY(!ExecRemote(grades, gradeQuery(SchoolB), u"open"_qs, true));
        QCOMPARE(shownTexts(), QStringList{errorBox(CommandFailedText)});
        QVERIFY(ExecRemote(cds, gradeDelete(u"B1"_qs, u"Cy"_qs), u"Execute"_qs, false));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'B1'"_qs), 1);

        // Deleting outside the period removes nothing; inside it removes the learner's grades.
        QVERIFY(ExecRemote(
            cds,
            gradeDelete(u"A1"_qs, u"Ann"_qs, u"2013-01-01 00:00:00"_qs, u"2013-12-31 23:59:59"_qs),
            u"Execute"_qs, false));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'A1'"_qs), 3);
        QVERIFY(ExecRemote(cds, gradeDelete(u"A1"_qs, u"Ann"_qs), u"Execute"_qs, false));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'A1'"_qs), 0);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'A2'"_qs), 1);

        // School B still sees its own learner.
        QVERIFY(login(u" b-user"_qs, PasswordB, cds));
        QVERIFY(ExecRemote(grades, gradeQuery(SchoolB), u"open"_qs, true));
        QCOMPARE(grades.recordCount(), 1);
        QCOMPARE(grades.asText(u"EmpID"_qs), u"B1"_qs);
        QCOMPARE(grades.asText(u"SubRemark1"_qs), u"1/1"_qs);
    }

    void backendWithoutAValidSessionIsRefused_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("command");
        QTest::newRow("no session, query") << QString() << gradeQuery(SchoolA);
        QTest::newRow("no session, delete") << QString() << gradeDelete(u"A2"_qs, u"Bo'b"_qs);
        QTest::newRow("forged session, query") << QString(64, u'0') << gradeQuery(SchoolA);
        QTest::newRow("forged session, delete")
            << u"x'; --"_qs << gradeDelete(u"A2"_qs, u"Bo'b"_qs);
    }
    void backendWithoutAValidSessionIsRefused()
    {
        QFETCH(QString, token);
        QFETCH(QString, command);
        SetSessionToken(token);
        TClientDataSet cds;
        QVERIFY(!ExecRemote(cds, command, u"open"_qs, false));
        QCOMPARE(cds.recordCount(), 0);
        QVERIFY(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'A2'"_qs) <= 1);
    }

    void loginsAreSlowedAfterRepeatedFailures()
    {
        // A server of its own on the same store, with a window no machine is slow enough to
        // outlast; the window's end is then brought about by ageing the recorded tries, not by
        // waiting for the clock.
        HubFixture wide;
        wide.shareStoreOf(hub);
        QVERIFY(wide.start({u"--login-window"_qs, u"600"_qs, u"--login-failures"_qs, u"3"_qs}));
        QTemporaryDir folder;
        QVERIFY(wide.useFrom(folder.path()));
        QVERIFY(hub.storeRows(u"DELETE FROM LoginTry"_qs).isEmpty()); // earlier tests' tries
        TClientDataSet cds;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ExecRemote(cds, loginCommand(u"a-user"_qs, u"guess"_qs), u"Active"_qs, true));
            QCOMPARE(cds.asInt(u"Result"_qs), -1);
        }
        // The right password is refused while the window is full; another ID is not held up.
        QVERIFY(!login(u"a-user"_qs, PasswordA, cds));
        QVERIFY(login(u" b-user"_qs, PasswordB, cds));
        // The window has passed for every try recorded.
        QVERIFY(hub.storeRows(u"UPDATE LoginTry SET TryTime = TryTime - 700000"_qs).isEmpty());
        QVERIFY(login(u"a-user"_qs, PasswordA, cds));
        QVERIFY(hub.useFrom(install.path()));
    }

    void callsFromWorkerThreadsAllGoThrough()
    {
        std::atomic<int> good{0};
        QList<QThread *> threads;
        for (int t = 0; t < 8; ++t) {
            threads.append(QThread::create([&good] {
                for (int i = 0; i < 10; ++i) {
                    TClientDataSet cds;
                    if (ExecRemote(cds, u"exec proc_Select_DBInfo 'WebSchoolURL'"_qs, u"Active"_qs,
                                   false) &&
                        cds.asText(u"InfoContent"_qs) == u"https://portal.example/?a='1'"_qs)
                        ++good;
                }
            }));
            threads.last()->start();
        }
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        QCOMPARE(good.load(), 80);
    }

    void chooseServerSpreadsOverTheThreeEndpoints()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(u"Install.ini"_qs));
        ini.writeString(ServerSection, u"Address"_qs, u"10.1.2.3"_qs);
        ini.writeInteger(ServerSection, u"Port1"_qs, 5001);
        ini.writeInteger(ServerSection, u"Port3"_qs, 5003);
        QMap<qint32, int> counts;
        for (quint64 seed = 0; seed < 3000; ++seed) {
            Random::seed(seed);
            ChooseServer(ini);
            ++counts[CurrentServer().Port];
        }
        const auto servers = Servers();
        QVERIFY(hub.useFrom(install.path()));
        QCOMPARE(servers[0].Address, u"10.1.2.3"_qs);
        QCOMPARE(servers[0].Port, 5001);
        QCOMPARE(servers[1].Port, 2113); // unset: the default
        QCOMPARE(servers[2].ProviderName, u"dspClient3"_qs);
        QCOMPARE(counts.keys(), (QList<qint32>{2113, 5001, 5003}));
        for (int n : counts)
            QVERIFY2(n > 850 && n < 1150, qPrintable(QString::number(n)));
    }

    void dataModuleCreationChoosesTheServer()
    {
        QTemporaryDir folder;
        QFile database(folder.filePath(TdmMain::DatabaseFileName));
        QVERIFY(database.open(QIODevice::WriteOnly)); // an empty file is an empty database
        database.close();
        IniFile ini(folder.filePath(AppContext::InstallFileName));
        for (int i = 1; i <= 3; ++i)
            ini.writeInteger(ServerSection, QStringLiteral("Port%1").arg(i), 7000 + i);
        TdmMain dm(folder.path());
        const bool created = dm.DataModuleCreate();
        const TServerInfo chosen = CurrentServer();
        QVERIFY(hub.useFrom(install.path()));
        QVERIFY(created);
        QVERIFY(chosen.Port >= 7001 && chosen.Port <= 7003);
        QCOMPARE(chosen.ProviderName, QStringLiteral("dspClient%1").arg(chosen.Port - 7000));
    }

    void failuresOnAWorkerThreadAreShownOnTheGuiThread()
    {
        QThread *shownOn = nullptr;
        QString shownText;
        MessageBox::setRecording(false);
        MessageBox::setPresenter(
            [&](MessageBox::Kind, const QString &, const QString &text, QObject *) {
                shownOn = QThread::currentThread();
                shownText = text;
                return MessageBox::Answer::Ok;
            });
        QTemporaryDir elsewhere;
        IniFile ini(elsewhere.filePath(u"Install.ini"_qs));
        const quint16 port = HubFixture::closedPort();
        for (int i = 1; i <= 3; ++i)
            ini.writeInteger(ServerSection, QStringLiteral("Port%1").arg(i), port);
        ChooseServer(ini);
        bool result = true;
        QThread *worker = QThread::create([&result] {
            TClientDataSet cds;
            result = ExecRemote(cds, u"exec proc_Select_ExeVersion "_qs, u"Active"_qs, true);
        });
        worker->start();
        QVERIFY(worker->wait(20000));
        const QThread *beforeEvents = shownOn;
        QTRY_VERIFY(shownOn != nullptr);
        delete worker;
        MessageBox::setPresenter({});
        MessageBox::setRecording(true);
        QVERIFY(hub.useFrom(install.path()));
        QVERIFY(!result);
        QVERIFY(beforeEvents == nullptr); // queued, not shown on the worker
        QCOMPARE(shownOn, QThread::currentThread());
        QCOMPARE(shownText, ConnectFailedText);
    }

    // The trainer keeps one key per identity number; another computer without it is refused
    // with the message the pages show.
    void learnerKeysAreKeptPerIdentityNumber()
    {
        auto profile = [](const QString &id, const QString &name) {
            return build(u"proc_Add_Update_EmpInfo"_qs,
                         Params{u""_qs, name, id, u"男"_qs, u"136"_qs, qint64(30), u"addr"_qs,
                                u""_qs, SchoolA});
        };
        TClientDataSet cds;
        QVERIFY(ExecRemote(cds, profile(u"KEY-1"_qs, u"甲"_qs), u"execute"_qs, false));
        QVERIFY(ExecRemote(cds, profile(u"KEY 2/x"_qs, u"乙"_qs), u"execute"_qs, false));
        const QString keys = QDir(install.path()).filePath(u"Configure.ini"_qs);
        QCOMPARE(LearnerKeyFor(u"KEY-1"_qs).size(), 64);
        QCOMPARE(LearnerKeyFor(u"KEY 2/x"_qs).size(), 64);
        QVERIFY(LearnerKeyFor(u"KEY-1"_qs) != LearnerKeyFor(u"KEY 2/x"_qs));
        QFile kept(keys);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().contains(LearnerKeyFor(u"KEY-1"_qs).toLatin1()));
        // This computer goes on updating and uploading for both.
        QVERIFY(ExecRemote(cds, profile(u"KEY-1"_qs, u"甲二"_qs), u"execute"_qs, false));
        QVERIFY(ExecRemote(cds,
                           gradeCommand(u"KEY 2/x"_qs, u"乙"_qs, SchoolA, u"科目四"_qs, 91,
                                        u"2013-05-24 09:07:05"_qs),
                           u"Execute"_qs, false));
        QVERIFY(!LastCallRefusedLearnerKey());

        // Another computer: its settings hold no key for these numbers.
        QTemporaryDir other;
        QVERIFY(hub.useFrom(other.path()));
        QVERIFY(!ExecRemote(cds, profile(u"KEY-1"_qs, u"冒名"_qs), u"execute"_qs, true));
        QVERIFY(LastCallRefusedLearnerKey());
        QCOMPARE(shownTexts(), QStringList{errorBox(LearnerKeyRefusedText)});
        QVERIFY(!ExecRemote(cds,
                            gradeCommand(u"KEY-1"_qs, u"冒名"_qs, SchoolA, u"科目一"_qs, 100,
                                         u"2013-05-24 09:07:05"_qs),
                            u"Execute"_qs, false));
        QVERIFY(LastCallRefusedLearnerKey());
        QVERIFY(shownTexts().isEmpty());
        // Other failures are not taken for a refused key.
        QVERIFY(!ExecRemote(cds,
                            gradeCommand(u"NEW-1"_qs, u"丙"_qs, u"No such"_qs, u"科目一"_qs, 90,
                                         u"2013-05-24 09:07:05"_qs),
                            u"Execute"_qs, false));
        QVERIFY(!LastCallRefusedLearnerKey());
        QVERIFY(hub.useFrom(install.path()));
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM Emp WHERE EmpName = '冒名'"_qs), 0);
        QCOMPARE(hub.storeCount(u"SELECT count(*) FROM SchoolEmpGrade WHERE EmpID = 'KEY-1'"_qs),
                 0);
    }

    void tlsNeedsThePinnedCertificate_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("connects");
        const QString right = Certificate::fingerprint(hub.certificatePath());
        QTest::newRow("pinned") << u"tls"_qs << right << true;
        QTest::newRow("pinned in capitals") << u"tls"_qs << right.toUpper() << true;
        QTest::newRow("another certificate") << u"tls"_qs << QString(64, u'0') << false;
        QTest::newRow("nothing pinned") << u"tls"_qs << QString() << false;
        QTest::newRow("plain to a TLS server") << u"plain"_qs << QString() << false;
    }
    void tlsNeedsThePinnedCertificate()
    {
        QFETCH(QString, transport);
        QFETCH(QString, pin);
        QFETCH(bool, connects);
        QTemporaryDir folder;
        useEndpoint(folder.path(), hub.ports().at(0), transport, pin);
        TClientDataSet cds;
        const bool ok = ExecRemote(cds, u"exec proc_Select_ExeVersion "_qs, u"Active"_qs, true);
        QVERIFY(hub.useFrom(install.path()));
        QCOMPARE(ok, connects);
        if (connects) {
            QCOMPARE(cds.asText(u"InfoContent"_qs), u"V10.0"_qs);
            QVERIFY(shownTexts().isEmpty());
        } else {
            QVERIFY(shownTexts().size() == 1);
        }
    }

    // Calls after the first resume its TLS session instead of a full handshake, and the
    // resumed connection still answers only when the pin matches.
    void laterCallsResumeTheSession()
    {
        auto connect = [this](const QString &pin, bool *resumed) {
            TSocketConnection c;
            c.Address = u"127.0.0.1"_qs;
            c.Port = hub.ports().at(0);
            c.ServerName = Wire::ServerName;
            c.ServerGUID = Wire::DefaultServerGUID;
            c.CertificatePin = pin;
            if (!c.setConnected(true)) return false;
            *resumed = c.resumedSession();
            QString why;
            const auto reply =
                c.call(u"dspClient1"_qs, Wire::ModeOpen, u"exec proc_Select_ExeVersion "_qs, &why);
            return reply && reply->error.isEmpty();
        };
        const QString pin = Certificate::fingerprint(hub.certificatePath());
        bool resumed = true;
        QVERIFY(connect(pin, &resumed));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(connect(pin, &resumed));
            QVERIFY2(resumed, qPrintable(QString::number(i)));
        }
        // Calls from another thread (the trainer makes some from its own) resume it too.
        bool otherOk = false, otherResumed = false;
        std::unique_ptr<QThread> other(
            QThread::create([&] { otherOk = connect(pin, &otherResumed); }));
        other->start();
        QVERIFY(other->wait(10000));
        QVERIFY(otherOk);
        QVERIFY(otherResumed);
        QVERIFY(!connect(QString(64, u'1'), &resumed));
    }

    // What passes on the network reveals neither passwords, tokens nor learners' details.
    void nothingTravelsInClear()
    {
        Tap tap(hub.ports().at(1));
        QTemporaryDir folder;
        useEndpoint(folder.path(), tap.port(), u"tls"_qs,
                    Certificate::fingerprint(hub.certificatePath()));
        TClientDataSet cds;
        const bool loggedIn = login(u"a-user"_qs, PasswordA, cds);
        const QString token = SessionToken();
        const bool uploaded = ExecRemote(cds,
                                         gradeCommand(u"SECRET-ID-77"_qs, u"Tapped"_qs, SchoolA,
                                                      u"科目一"_qs, 93, u"2013-05-24 09:07:05"_qs),
                                         u"Execute"_qs, false);
        const QByteArray seen = tap.seen();
        const QString key = LearnerKeyFor(u"SECRET-ID-77"_qs);
        QVERIFY(hub.useFrom(install.path()));
        QCOMPARE(key.size(), 64);
        QVERIFY(loggedIn);
        QVERIFY(uploaded);
        QVERIFY(seen.size() > 1000);
        for (const QString &secret : {PasswordA, token, u"SECRET-ID-77"_qs, u"13800000000"_qs,
                                      u"proc_Select_SchoolUser"_qs, key})
            QVERIFY2(!seen.contains(secret.toUtf8()), qPrintable(secret));
    }

    void cleanupTestCase() { hub.stop(); }
};

QTEST_GUILESS_MAIN(TestRemote)
#include "test_remote.moc"
