#include "base/IniFile.h"
#include "practice/KeyMap.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using KeyMap::Action;
Q_DECLARE_METATYPE(KeyMap::Action)
Q_DECLARE_METATYPE(TKeyboardInfo)

namespace {
using Actions = QList<Action>;

TKeyboardInfo keys(int a, int b, int c, int d, int right, int wrong, int last, int next)
{
    TKeyboardInfo k;
    k.A = a;
    k.B = b;
    k.C = c;
    k.D = d;
    k.Right = right;
    k.Wrong = wrong;
    k.Last = last;
    k.Next = next;
    return k;
}

const TKeyboardInfo Unset = keys(-1, -1, -1, -1, -1, -1, -1, -1);
} // namespace

class TestKeyMap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classification_data()
    {
        QTest::addColumn<TKeyboardInfo>("map");
        QTest::addColumn<int>("key");
        QTest::addColumn<Actions>("actions");
        const TKeyboardInfo def = KeyMap::defaults();
        QTest::newRow("left arrow") << def << 37 << Actions{Action::Last};
        QTest::newRow("up arrow") << def << 38 << Actions{Action::Last};
        QTest::newRow("keypad minus") << def << 109 << Actions{Action::Last};
        QTest::newRow("main minus") << def << 189 << Actions{Action::Last};
        QTest::newRow("right arrow") << def << 39 << Actions{Action::Next};
        QTest::newRow("down arrow") << def << 40 << Actions{Action::Next};
        QTest::newRow("keypad plus") << def << 107 << Actions{Action::Next};
        QTest::newRow("main plus") << def << 187 << Actions{Action::Next};
        QTest::newRow("PageUp chosen for Last") << def << 33 << Actions{Action::Last};
        QTest::newRow("PageDown chosen for Next") << def << 34 << Actions{Action::Next};
        QTest::newRow("letter A") << def << 65 << Actions{Action::A};
        QTest::newRow("letter B: B and Right") << def << 66 << Actions{Action::B, Action::Right};
        QTest::newRow("letter C: C and Wrong") << def << 67 << Actions{Action::C, Action::Wrong};
        QTest::newRow("letter D") << def << 68 << Actions{Action::D};
        QTest::newRow("keypad 7 is A") << def << 103 << Actions{Action::A};
        QTest::newRow("keypad 5 is D") << def << 101 << Actions{Action::D};
        QTest::newRow("keypad 4 is Right") << def << 100 << Actions{Action::Right};
        QTest::newRow("keypad 6 is Wrong") << def << 102 << Actions{Action::Wrong};
        QTest::newRow("keypad 0 unused") << def << 96 << Actions{};
        QTest::newRow("letter E") << def << 69 << Actions{};
        QTest::newRow("above 255") << def << 256 + 65 << Actions{};
        QTest::newRow("negative") << def << -1 << Actions{};
        // Same digit for an answer and a true/false key: both claim it.
        QTest::newRow("keypad 4 for A and Right")
            << keys(4, 8, 9, 5, 4, 6, 0, 1) << 100 << Actions{Action::A, Action::Right};
        QTest::newRow("PageUp for both")
            << keys(7, 8, 9, 5, 4, 6, 0, 0) << 33 << Actions{Action::Last, Action::Next};
        // Nothing chosen adds no key: neither the space bar nor code 95.
        QTest::newRow("-1: space bar") << Unset << 32 << Actions{};
        QTest::newRow("-1: code 95") << Unset << 95 << Actions{};
        QTest::newRow("-1: fixed keys stay") << Unset << 37 << Actions{Action::Last};
        QTest::newRow("-1: keypad 0") << Unset << 96 << Actions{};
        QTest::newRow("-1 for Last only, PageDown for Next")
            << keys(7, 8, 9, 5, 4, 6, -1, 1) << 34 << Actions{Action::Next};
        // A position far out gives a code above 255: not added.
        QTest::newRow("position 300") << keys(300, 8, 9, 5, 4, 6, 0, 1) << 396 << Actions{};
        QTest::newRow("position 159 gives 255")
            << keys(159, 8, 9, 5, 4, 6, 0, 1) << 255 << Actions{Action::A};
    }

    void classification()
    {
        QFETCH(TKeyboardInfo, map);
        QFETCH(int, key);
        QTEST(KeyMap::actionsOf(key, map), "actions");
    }

    // What a released key does on the practice page, by the captions of the B and C buttons.
    void decision_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("captionB");
        QTest::addColumn<QString>("captionC");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<Action>("action");
        const QString b = u"B"_qs, c = u"C"_qs, yes = u"对"_qs, no = u"错"_qs;
        QTest::newRow("B on a choice question") << 66 << b << c << true << Action::B;
        QTest::newRow("B on a judgement question") << 66 << yes << no << true << Action::Right;
        QTest::newRow("C on a choice question") << 67 << b << c << true << Action::C;
        QTest::newRow("C on a judgement question") << 67 << yes << no << true << Action::Wrong;
        QTest::newRow("A on a judgement question") << 65 << yes << no << true << Action::A;
        QTest::newRow("keypad 4 on a choice question") << 100 << b << c << false << Action::Last;
        QTest::newRow("keypad 4 on a judgement question")
            << 100 << yes << no << true << Action::Right;
        QTest::newRow("keypad 8 on a judgement question")
            << 104 << yes << no << false << Action::Last;
        QTest::newRow("left arrow") << 37 << yes << no << true << Action::Last;
        QTest::newRow("PageDown") << 34 << b << c << true << Action::Next;
        QTest::newRow("space") << 32 << b << c << false << Action::Last;
    }

    void decision()
    {
        QFETCH(int, key);
        QFETCH(QString, captionB);
        QFETCH(QString, captionC);
        QFETCH(bool, consumed);
        const KeyMap::Decision d = KeyMap::decide(key, KeyMap::defaults(), captionB, captionC);
        QCOMPARE(d.consumed, consumed);
        if (consumed) QTEST(d.action, "action");
    }

    void saveCheck_data()
    {
        QTest::addColumn<TKeyboardInfo>("map");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("defaults") << KeyMap::defaults() << true;
        QTest::newRow("nothing chosen") << Unset << false;
        QTest::newRow("A = B") << keys(7, 7, 9, 5, 4, 6, 0, 1) << false;
        QTest::newRow("A = C") << keys(7, 8, 7, 5, 4, 6, 0, 1) << false;
        QTest::newRow("A = D") << keys(7, 8, 9, 7, 4, 6, 0, 1) << false;
        QTest::newRow("B = C") << keys(7, 8, 8, 5, 4, 6, 0, 1) << false;
        QTest::newRow("B = D") << keys(7, 8, 9, 8, 4, 6, 0, 1) << false;
        QTest::newRow("C = D") << keys(7, 8, 9, 9, 4, 6, 0, 1) << false;
        QTest::newRow("Right = Wrong") << keys(7, 8, 9, 5, 4, 4, 0, 1) << false;
        QTest::newRow("Last = Next on PageUp") << keys(7, 8, 9, 5, 4, 6, 0, 0) << false;
        QTest::newRow("A = Right is allowed") << keys(4, 8, 9, 5, 4, 6, 0, 1) << true;
        QTest::newRow("D = Wrong is allowed") << keys(7, 8, 9, 6, 4, 6, 0, 1) << true;
    }

    void saveCheck()
    {
        QFETCH(TKeyboardInfo, map);
        QTEST(KeyMap::saveAllowed(map), "allowed");
    }

    void fileForm()
    {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(u"Configure.ini"_qs));
        QCOMPARE(KeyMap::load(ini), Unset); // no section: nothing chosen
        ini.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs);
        QVERIFY(KeyMap::save(ini, KeyMap::defaults()));
        QCOMPARE(KeyMap::load(ini), KeyMap::defaults());
        QFile f(ini.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("[Keyboard]"));
        const int a = text.indexOf("A=7"), next = text.indexOf("Next=1");
        QVERIFY(a > 0 && next > a);
        for (const char *line : {"B=8", "C=9", "D=5", "Right=4", "Wrong=6", "Last=0"})
            QVERIFY2(text.contains(line), line);
        QCOMPARE(ini.readString(u"DriverInfo"_qs, u"Name"_qs), u"张三"_qs);
        // A missing key reads as -1, the others as written.
        IniFile other(dir.filePath(u"other.ini"_qs));
        other.writeInteger(u"Keyboard"_qs, u"A"_qs, 3);
        QCOMPARE(KeyMap::load(other), keys(3, -1, -1, -1, -1, -1, -1, -1));
    }

    void freshInstallationHoldsTheDefaultKeys()
    {
        const QString shipped = QStringLiteral(WENDRIL_SOURCE_DIR "/data/settings/Configure.ini");
        QCOMPARE(KeyMap::load(IniFile(shipped)), KeyMap::defaults());

        // The build puts it beside the program only where no settings file exists yet.
        QTemporaryDir dir;
        const QString target = dir.filePath(u"Configure.ini"_qs);
        const auto install = [&] {
            return QProcess::execute(
                u"cmake"_qs, {u"-DSRC="_qs + shipped, u"-DDST="_qs + target, u"-P"_qs,
                              QStringLiteral(WENDRIL_SOURCE_DIR "/cmake/InstallSettings.cmake")});
        };
        QCOMPARE(install(), 0);
        QCOMPARE(KeyMap::load(IniFile(target)), KeyMap::defaults());
        IniFile learner(target);
        QVERIFY(learner.writeString(u"DriverInfo"_qs, u"Name"_qs, u"张三"_qs));
        QVERIFY(learner.writeInteger(u"Keyboard"_qs, u"A"_qs, 3));
        QCOMPARE(install(), 0);
        QCOMPARE(IniFile(target).readString(u"DriverInfo"_qs, u"Name"_qs), u"张三"_qs);
        QCOMPARE(IniFile(target).readInteger(u"Keyboard"_qs, u"A"_qs, -1), 3);
    }

    void virtualKeys_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("code");
        QTest::newRow("A") << int(Qt::Key_A) << false << 65;
        QTest::newRow("D") << int(Qt::Key_D) << false << 68;
        QTest::newRow("left") << int(Qt::Key_Left) << false << 37;
        QTest::newRow("down") << int(Qt::Key_Down) << false << 40;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << false << 33;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << false << 34;
        QTest::newRow("keypad 7") << int(Qt::Key_7) << true << 103;
        QTest::newRow("keypad 0") << int(Qt::Key_0) << true << 96;
        QTest::newRow("main 7") << int(Qt::Key_7) << false << 55;
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << true << 109;
        QTest::newRow("keypad plus") << int(Qt::Key_Plus) << true << 107;
        QTest::newRow("main minus") << int(Qt::Key_Minus) << false << 189;
        QTest::newRow("main equals") << int(Qt::Key_Equal) << false << 187;
        QTest::newRow("main plus") << int(Qt::Key_Plus) << false << 187;
        QTest::newRow("F1 has none") << int(Qt::Key_F1) << false << 0;
    }

    void virtualKeys()
    {
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QTEST(KeyMap::virtualKey(qtKey, keypad), "code");
    }
};

QTEST_GUILESS_MAIN(TestKeyMap)
#include "test_keymap.moc"
