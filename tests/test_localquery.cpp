#include "core/MessageBox.h"
#include "core/TdmMain.h"

#include <QTemporaryDir>
#include <QTest>

class TestLocalQuery : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<TdmMain> m_dm;

private Q_SLOTS:
    void init()
    {
        MessageBox::setRecording(true);
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(TdmMain::DatabaseFileName);
        QFile::remove(path);
        {
            Database db;
            QVERIFY(db.open(path, true));
            QVERIFY(db.runScript(u"CREATE TABLE T (N INTEGER, S TEXT, B BOOLEAN);"
                                 "INSERT INTO T VALUES (1, 'a', true), (2, 'b', false), (3, 'c', true);"_qs));
        }
        m_dm = std::make_unique<TdmMain>(m_dir.path());
        QVERIFY(m_dm->DataModuleCreate());
        QVERIFY(MessageBox::takeShown().isEmpty());
    }
    void cleanup() { m_dm.reset(); }

    void modeIsComparedWithoutCase_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("opensRows");
        QTest::newRow("execute") << u"execute"_qs << false;
        QTest::newRow("Execute") << u"Execute"_qs << false;
        QTest::newRow("EXECUTE") << u"EXECUTE"_qs << false;
        QTest::newRow("open") << u"open"_qs << true;
        QTest::newRow("Open") << u"Open"_qs << true;
        QTest::newRow("Active") << u"Active"_qs << true;
    }
    void modeIsComparedWithoutCase()
    {
        QFETCH(QString, mode);
        QFETCH(bool, opensRows);
        Query q;
        QVERIFY(m_dm->LocalQuery(q, u"UPDATE T SET S = S || 'x' WHERE N = 1"_qs, mode, true));
        QVERIFY(m_dm->LocalQuery(q, u"SELECT N, S FROM T ORDER BY N"_qs, mode, true));
        QCOMPARE(q.isOpen(), opensRows);
        QCOMPARE(q.recordCount(), opensRows ? 3 : 0);
        Query check;
        QVERIFY(m_dm->LocalQuery(check, u"SELECT S FROM T WHERE N = 1"_qs, u"open"_qs, true));
        QCOMPARE(check.asText(u"S"_qs), u"ax"_qs); // the update ran in every mode
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void rowCountIsKnownBeforeTheFirstRowAndRowsAreRead()
    {
        Query q;
        QVERIFY(m_dm->LocalQuery(q, u"SELECT N, S, B FROM T ORDER BY N"_qs, u"open"_qs, true));
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(q.position(), 0);
        QList<int> n;
        QList<bool> b;
        for (; !q.eof(); q.next()) {
            n << q.asInt(u"n"_qs); // column names without case
            b << q.asBool(u"B"_qs);
        }
        QCOMPARE(n, (QList<int>{1, 2, 3}));
        QCOMPARE(b, (QList<bool>{true, false, true}));
    }

    void openingTwiceReplacesTheRows()
    {
        QVERIFY(m_dm->LocalQuery(m_dm->adoqSub, u"SELECT N FROM T"_qs, u"open"_qs, true));
        QVERIFY(m_dm->LocalQuery(m_dm->adoqSub, u"SELECT S FROM T WHERE N > 1"_qs, u"open"_qs, true));
        QCOMPARE(m_dm->adoqSub.recordCount(), 2);
        QVERIFY(!m_dm->adoqSub.hasColumn(u"N"_qs));
        QCOMPARE(m_dm->adoqSub.asText(u"S"_qs), u"b"_qs);
    }

    void failureIsReportedOnceOnlyWithTheFlag_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mode");
        QTest::newRow("syntax") << u"SELEC * FROM T"_qs << u"open"_qs;
        QTest::newRow("missing table") << u"SELECT * FROM Nowhere"_qs << u"open"_qs;
        QTest::newRow("drop missing") << u"DROP TABLE Nowhere"_qs << u"execute"_qs;
    }
    void failureIsReportedOnceOnlyWithTheFlag()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mode);
        Query q;
        QVERIFY(!m_dm->LocalQuery(q, sql, mode, true));
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, MessageBox::Kind::Error);
        QCOMPARE(shown.first().caption, u"信息"_qs);
        QCOMPARE(shown.first().text, u"与本地服务器断开连接，操作失败！"_qs);
        QVERIFY(!m_dm->LocalQuery(q, sql, mode, false));
        QVERIFY(MessageBox::takeShown().isEmpty());
        QVERIFY(!q.isOpen());
    }

    void boundTextsCannotChangeTheStatement()
    {
        const QString name = u"O'Brien'); DROP TABLE T; --"_qs;
        Query q;
        QVERIFY(m_dm->LocalQuery(q, u"INSERT INTO T (N, S) VALUES (?, ?)"_qs, u"execute"_qs, true,
                                 {9, name}));
        QVERIFY(m_dm->LocalQuery(q, u"SELECT S FROM T WHERE N = 9"_qs, u"open"_qs, true));
        QCOMPARE(q.asText(u"S"_qs), name);
        // A second statement in one text is never run.
        QVERIFY(m_dm->LocalQuery(q, u"SELECT 1; DROP TABLE T"_qs, u"open"_qs, true));
        QVERIFY(m_dm->LocalQuery(q, u"SELECT count(*) AS C FROM T"_qs, u"open"_qs, true));
        QCOMPARE(q.asInt(u"C"_qs), 4);
    }

    void closedConnectionFails()
    {
        m_dm->DataModuleDestroy();
        Query q;
        QVERIFY(!m_dm->LocalQuery(q, u"SELECT 1"_qs, u"open"_qs, true));
        QCOMPARE(MessageBox::takeShown().size(), 1);
    }

    // A statement still in use when its connection closes must not be kept for the file
    // opened next: the same text then runs on the new file.
    void aStatementInUseWhenItsConnectionClosesIsNotKept()
    {
        QTemporaryDir other;
        const QString first = other.filePath(u"first.db"_qs), second = other.filePath(u"second.db"_qs);
        for (const auto &[path, rows] : {std::pair{first, 1}, std::pair{second, 2}}) {
            Database db;
            QVERIFY(db.open(path, true));
            QVERIFY(db.runScript(u"CREATE TABLE R (N INTEGER);"_qs));
            for (int i = 0; i < rows; ++i)
                QVERIFY(db.runScript(u"INSERT INTO R VALUES (1);"_qs));
        }
        const QString count = u"SELECT count(*) AS C FROM R"_qs;
        Database db;
        QVERIFY(db.open(first));
        {
            const Database::Statement inUse(db, count);
            QVERIFY(inUse.handle());
            db.close();
            QVERIFY(db.open(second));
        }
        Query q;
        QVERIFY(db.run(q, count, {}, true));
        QCOMPARE(q.asInt(u"C"_qs), 2);
    }

    void missingOrBrokenFileDoesNotOpen()
    {
        QTemporaryDir empty;
        TdmMain missing(empty.path());
        QVERIFY(!missing.DataModuleCreate());
        QVERIFY(!QFile::exists(empty.filePath(TdmMain::DatabaseFileName))); // never created
        QFile junk(empty.filePath(TdmMain::DatabaseFileName));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        TdmMain broken(empty.path());
        QVERIFY(!broken.DataModuleCreate());
        QVERIFY(!broken.adocLocal.isOpen());
        const auto shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).text, u"本地数据库连接失败，请重新完整安装本系统！"_qs);
        QCOMPARE(shown.at(0).kind, MessageBox::Kind::Information);
    }
};

QTEST_GUILESS_MAIN(TestLocalQuery)
#include "test_localquery.moc"
