#include "core/AppContext.h"
#include "core/DriverInfo.h"
#include "base/IniFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray gbk(const QString &s) { return QStringEncoder("GBK").encode(s); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString ini() const { return m_dir.filePath(AppContext::SettingsFileName); }

private Q_SLOTS:
    void init() { QFile::remove(ini()); }

    void missingFileGivesTheFirstRunRecord()
    {
        AppContext ctx(m_dir.path());
        ctx.ReadDriverInfo();
        const TDriverInfo &d = ctx.DriverInfo;
        QCOMPARE(d.SubSubID, 1);
        QCOMPARE(d.SubAreaID, 1);
        QCOMPARE(d.SubCarTypeID, 1);
        QCOMPARE(d.Age, 0);
        QVERIFY(d.Name.isEmpty() && d.SchoolName.isEmpty() && d.SubCarTypeName.isEmpty());
        QVERIFY(!QFile::exists(ini())); // reading creates nothing
    }

    void gbkFileIsReadWithoutRegardToCase()
    {
        writeFile(ini(), gbk(u"; learner\r\n[driverinfo]\r\nNAME=张三\r\nsubsubid=3\r\nAge=二十\r\n"
                             "SchoolName = 东方驾校 \r\n[Keyboard]\r\nName=other\r\n"_qs));
        AppContext ctx(m_dir.path());
        ctx.ReadDriverInfo();
        QCOMPARE(ctx.DriverInfo.Name, u"张三"_qs);
        QCOMPARE(ctx.DriverInfo.SubSubID, 3);
        QCOMPARE(ctx.DriverInfo.Age, 0); // not a number reads as the default
        QCOMPARE(ctx.DriverInfo.SchoolName, u"东方驾校"_qs);
    }

    void writesKeepTheFileAndAreGbk()
    {
        const QByteArray before = gbk(u"[DriverInfo]\r\nName=李四\r\n\r\n[Keyboard]\r\nKeyA=65\r\n"_qs);
        writeFile(ini(), before);
        IniFile file(ini());
        QVERIFY(file.writeString(u"DRIVERINFO"_qs, u"name"_qs, u"王五"_qs));
        QVERIFY(file.writeString(u"DriverInfo"_qs, u"SubAreaName"_qs, u"黑龙江"_qs));
        QVERIFY(file.writeInteger(u"Other"_qs, u"N"_qs, 7));
        const QByteArray expected = gbk(u"[DriverInfo]\r\nName=王五\r\nSubAreaName=黑龙江\r\n\r\n"
                                        "[Keyboard]\r\nKeyA=65\r\n\r\n[Other]\r\nN=7\r\n"_qs);
        QCOMPARE(readFile(ini()), expected);
        QCOMPARE(file.readString(u"driverinfo"_qs, u"SUBAREANAME"_qs), u"黑龙江"_qs);
        QCOMPARE(file.readInteger(u"Other"_qs, u"n"_qs, 0), 7);
        // Writing the same value again gives the same bytes.
        QVERIFY(file.writeString(u"DriverInfo"_qs, u"Name"_qs, u"王五"_qs));
        QCOMPARE(readFile(ini()), expected);
    }

    void firstWriteCreatesTheFile()
    {
        IniFile file(ini());
        QVERIFY(file.writeInteger(u"DriverInfo"_qs, u"SubSubID"_qs, 1));
        QCOMPARE(readFile(ini()), QByteArray("[DriverInfo]\r\nSubSubID=1\r\n"));
    }

    void title_data()
    {
        QTest::addColumn<QString>("carName");
        QTest::addColumn<QString>("carDesc");
        QTest::addColumn<QString>("area");
        QTest::addColumn<int>("subject");
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("title");
        QTest::newRow("defaults") << u"小车类"_qs << u"C1/C2/C3/C4/C5"_qs << u"全国通用"_qs << 1 << QString()
                                  << u"Tolvane2013 V9.25  （小车类C1/C2/C3/C4/C5）【全国通用】【科目一】"_qs;
        QTest::newRow("subject four") << u"货车类"_qs << u"B2/A2"_qs << u"北京"_qs << 3 << QString()
                                      << u"Tolvane2013 V9.25  （货车类B2/A2）【北京】【科目四】"_qs;
        QTest::newRow("any other subject") << u"客车类"_qs << u"A1/A3/B1"_qs << u"西藏"_qs << 7 << QString()
                                           << u"Tolvane2013 V9.25  （客车类A1/A3/B1）【西藏】【科目四】"_qs;
        QTest::newRow("school") << u"小车类"_qs << u"C1/C2/C3/C4/C5"_qs << u"上海"_qs << 1 << u"东方驾校"_qs
                                << u"Tolvane2013 V9.25  （小车类C1/C2/C3/C4/C5）【上海】【科目一】【东方驾校】"_qs;
    }
    void title()
    {
        QFETCH(QString, carName);
        QFETCH(QString, carDesc);
        QFETCH(QString, area);
        QFETCH(int, subject);
        QFETCH(QString, school);
        QFETCH(QString, title);
        TDriverInfo d;
        d.SubCarTypeName = carName;
        d.SubCarTypeDesc = carDesc;
        d.SubAreaName = area;
        d.SubSubID = subject;
        d.SchoolName = school;
        QCOMPARE(titleFor(d), title);
    }

    void writingAKeyReloadsTheRecordAndTheTitle()
    {
        AppContext ctx(m_dir.path());
        QSignalSpy titles(&ctx, &AppContext::titleChanged);
        ctx.writeDriverInfo(u"SchoolName"_qs, u"东方驾校"_qs);
        QVERIFY(titles.last().first().toString().endsWith(u"【东方驾校】"_qs));
        ctx.writeDriverInfo(u"SchoolName"_qs, QString());
        QVERIFY(ctx.DriverInfo.SchoolName.isEmpty());
        QVERIFY(titles.last().first().toString().endsWith(u"【科目一】"_qs));
    }

    void urlCacheEntries()
    {
        TURLInfo urls;
        urls.set(u"StudyGameURL"_qs, u"http://127.0.0.1/game"_qs);
        urls.set(u"Unknown"_qs, u"x"_qs);
        QCOMPARE(urls.get(u"StudyGameURL"_qs), u"http://127.0.0.1/game"_qs);
        QVERIFY(urls.get(u"Unknown"_qs).isEmpty());
        urls.clearServerURLs();
        QVERIFY(urls.get(u"StudyGameURL"_qs).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
