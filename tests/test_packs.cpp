// The image packs as the program sees them: the extraction rules on the real libUlmeth.so,
// the temporary folder's safety checks, and the contents of every pack.
#include "media/Packs.h"

#include <pack.h>
#include <packcore.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The buffer's first byte holds the path length and the path bytes follow it without a terminator
// being relied on. A length of 0 gives an empty string, which the cases below read as a refusal.
// The 0xEE fill matters: had the call left the buffer alone, the length would read as 238 and the
// result would be a long nonsense path instead of passing for a clean refusal.
QString loadUlmeth(const QByteArray &name, const QByteArray &ext)
{
    unsigned char result[PACK_RESULT_SIZE];
    std::memset(result, 0xEE, sizeof result);
    LoadUlmeth(name.constData(), ext.constData(), result);
    return QFile::decodeName(QByteArray(reinterpret_cast<const char *>(result + 1), result[0]));
}

// A file that cannot be opened and an empty file both give an empty array, so a case that compares
// two results has to show by other means that the files exist.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a leftover with a leading dot would also show up.
// The names come sorted, and a folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Each case gets a fresh runtime folder through the environment, calls a pack directly or through
// Packs, then compares the returned path with what is really on disk. An empty path or empty byte
// array stands for a refusal throughout. Cases share only the environment variables and m_runtime,
// which init() and cleanup() set and restore around every data row, so the cases do not depend on
// their order.
class TestPacks : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_runtime;
    // The values from before the first case; cleanup() puts them back after each one, since cases
    // overwrite or unset them.
    QByteArray m_savedRuntime;
    QByteArray m_savedTmp;

    // Where extraction is expected to happen. The test does not create this folder itself, except
    // where a case plants something in its place, so its existence shows that a pack made it.
    QString folder() const { return m_runtime->path() + QStringLiteral("/Wendril"); }

private Q_SLOTS:
    // Qt Test calls this once, before the first init(), so the values saved are the ones the
    // process started with.
    void initTestCase()
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_savedTmp = qgetenv("TMPDIR");
    }

    // Every case runs in a runtime folder of its own.
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        // The cases expect every call to follow this new value, so the packs have to read the
        // environment on each call; a folder remembered from an earlier case would point to a
        // directory that is already deleted.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    }

    // Runs after a failed case as well. Resetting the pointer deletes the runtime folder with
    // everything extracted into it, so nothing is carried over to be reused by the next case.
    void cleanup()
    {
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        qputenv("TMPDIR", m_savedTmp);
        m_runtime.reset();
    }

    void extraction_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("ext");
        QTest::addColumn<QString>("file"); // empty: the call fails

        QTest::newRow("jpg") << QByteArray("ULMETH1") << QByteArray("jpg") << u"ULMETH1.jpg"_qs;
        // Only the extension is normalised. The name is looked up without regard to case but keeps
        // the caller's spelling on disk, so "ulmeth1" with "jpg" gives ulmeth1.jpg, while
        // "ULMETH1" with "JPG" gives ULMETH1.jpg.
        QTest::newRow("extension in capitals is lower-cased")
            << QByteArray("ULMETH1") << QByteArray("JPG") << u"ULMETH1.jpg"_qs;
        QTest::newRow("jpeg") << QByteArray("ULMETH1") << QByteArray("JpEg") << u"ULMETH1.jpeg"_qs;
        QTest::newRow("name matched without case, used as passed")
            << QByteArray("ulmeth1") << QByteArray("jpg") << u"ulmeth1.jpg"_qs;
        QTest::newRow("mp3 has no type") << QByteArray("ULMETH1") << QByteArray("mp3") << QString();
        QTest::newRow("empty extension") << QByteArray("ULMETH1") << QByteArray("") << QString();
        // Unlike mp3, png is a type the packs know (storedNames saves under it), so this row fails
        // in the lookup of the resource and not in the mapping of the extension.
        QTest::newRow("type the pack lacks")
            << QByteArray("ULMETH1") << QByteArray("png") << QString();
        QTest::newRow("unknown name") << QByteArray("ULMETH2") << QByteArray("jpg") << QString();
        QTest::newRow("empty name") << QByteArray("") << QByteArray("jpg") << QString();
        QTest::newRow("parent folder")
            << QByteArray("../ULMETH1") << QByteArray("jpg") << QString();
        QTest::newRow("dot dot") << QByteArray("..") << QByteArray("jpg") << QString();
        QTest::newRow("slash") << QByteArray("sub/ULMETH1") << QByteArray("jpg") << QString();
        QTest::newRow("backslash") << QByteArray("sub\\ULMETH1") << QByteArray("jpg") << QString();
    }
    void extraction()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, ext);
        QFETCH(QString, file);

        const QString path = loadUlmeth(name, ext);
        // The folder is made before anything else is checked.
        QVERIFY(QFileInfo(folder()).isDir());
        // A refusal still leaves the folder behind, but it must be empty.
        if (file.isEmpty()) {
            QCOMPARE(path, QString());
            QCOMPARE(filesIn(folder()), QStringList());
            // Where "../ULMETH1" would land if it were joined to the folder unchecked: one level
            // up, in the runtime folder itself.
            QVERIFY(!QFile::exists(m_runtime->path() + u"/ULMETH1.jpg"_qs));
            return;
        }
        QCOMPARE(path, folder() + u'/' + file);
        // Exactly one entry, so a helper file left over from writing would fail the case too.
        QCOMPARE(filesIn(folder()), QStringList{file});
        QImage picture;
        QVERIFY(picture.loadFromData(readAll(path), "JPEG"));
        QCOMPARE(picture.size(), QSize(750, 1057));
    }

    // Names the program stores itself (pictures from the database) follow the same rule as
    // pack resources; each refused name here fails for that one reason only.
    void storedNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("stored");
        QTest::newRow("plain") << QByteArray("road") << true;
        QTest::newRow("one dot") << QByteArray("a.b") << true;
        // Two dots in a row are refused anywhere in the name, not just as a path component of
        // their own; a single dot as in "a.b" is fine and gives a.b.png.
        QTest::newRow("two dots inside") << QByteArray("a..b") << false;
        QTest::newRow("two dots at the end") << QByteArray("road..") << false;
        QTest::newRow("slash") << QByteArray("a/b") << false;
        QTest::newRow("backslash") << QByteArray("a\\b") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void storedNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, stored);
        unsigned char result[PACK_RESULT_SIZE];
        std::memset(result, 0xEE, sizeof result);
        const QByteArray data("picture bytes");
        // The data comes from the caller instead of a resource, so no lookup can fail and the name
        // alone decides the outcome. The result has the same length-prefixed form as that of
        // LoadUlmeth.
        packcore_save(name.constData(), "png", data.constData(), size_t(data.size()), result);
        const QString path =
            QFile::decodeName(QByteArray(reinterpret_cast<const char *>(result + 1), result[0]));
        if (!stored) {
            QCOMPARE(path, QString());
            QCOMPARE(filesIn(folder()), QStringList());
            return;
        }
        QCOMPARE(path, folder() + u'/' + QString::fromLatin1(name) + u".png"_qs);
        // The stored bytes are not a real picture, which shows that saving copies them as they are
        // and does not look at the content.
        QCOMPARE(readAll(path), data);
    }

    // "jpg" and "jpeg" find the same resource, but the file is named after the extension asked
    // for, so there are two files with equal bytes.
    void jpegWritesASecondFileFromTheSameResource()
    {
        const QString jpg = loadUlmeth("ULMETH1", "jpg");
        const QString jpeg = loadUlmeth("ULMETH1", "jpeg");
        QCOMPARE(jpeg, folder() + u"/ULMETH1.jpeg"_qs);
        // Sorted by name: "jpeg" comes before "jpg" because 'e' sorts before 'g'.
        QCOMPARE(filesIn(folder()), (QStringList{u"ULMETH1.jpeg"_qs, u"ULMETH1.jpg"_qs}));
        QCOMPARE(readAll(jpeg), readAll(jpg));
    }

    // Whatever already carries the right name is handed out without comparing its content to the
    // resource. Callers that need a fresh copy, or the same name from another pack, have to delete
    // the file first.
    void anExistingFileIsReusedUntouched()
    {
        const QString path = loadUlmeth("ULMETH1", "jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("replaced");
        // Closing flushes the new bytes to disk before the second call and the read that follows.
        file.close();
        // "JPG" is lower-cased before the existing file is looked for, so it has to find the same
        // file and not write a second one.
        QCOMPARE(loadUlmeth("ULMETH1", "JPG"), path);
        QCOMPARE(readAll(path), QByteArray("replaced"));
    }

    // The first call must not leave behind a note that the folder exists: the second one has to
    // create it again and extract anew.
    void aDeletedFolderIsMadeAgain()
    {
        QVERIFY(!loadUlmeth("ULMETH1", "jpg").isEmpty());
        QVERIFY(QDir(folder()).removeRecursively());
        const QString path = loadUlmeth("ULMETH1", "jpg");
        QCOMPARE(path, folder() + u"/ULMETH1.jpg"_qs);
        // The size shows that real content was written again, not just an empty file under the
        // right name.
        QVERIFY(QFileInfo(path).size() > 10000);
    }

    void theFolderIsPrivate()
    {
        QVERIFY(!loadUlmeth("ULMETH1", "jpg").isEmpty());
        struct stat st;
        // lstat does not follow a symbolic link, so the directory check below holds only for a
        // real folder and not for a link to one.
        QCOMPARE(::lstat(QFile::encodeName(folder()).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // The mask drops the file type bits and leaves the permissions: access for the owner and
        // for nobody else.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QCOMPARE(st.st_uid, ::geteuid());
        // The program applies its own check to the folder, and it must accept what the pack has
        // created, or extracted files would be unusable.
        QCOMPARE(Packs::tempFolder(), folder());
    }

    // A folder someone else could have prepared is never used: the pack writes nothing and
    // the program does not treat it as its own.
    void aFolderNotOursIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link") << u"link"_qs;
        QTest::newRow("owned by another user") << u"owner"_qs;
        QTest::newRow("a file in its place") << u"file"_qs;
    }
    void aFolderNotOursIsRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir elsewhere;
        if (kind == u"link") {
            // The link leads to a writable folder of our own, so following it would work without
            // an error. Only a check of the link itself can refuse it, and the listing of the
            // target further down shows that nothing was written through it.
            QVERIFY(QFile::link(elsewhere.path(), folder()));
        } else if (kind == u"owner") {
            // Root could write into the other user's folder regardless of its permissions, so the
            // refusal has to come from comparing the owner and not from a failed write.
            if (::geteuid() != 0) QSKIP("giving a folder to another user needs root");
            QVERIFY(QDir().mkdir(folder()));
            QCOMPARE(::chown(QFile::encodeName(folder()).constData(), 65534, 65534), 0);
        } else {
            // The file is closed at the end of this block and stays behind as an ordinary file
            // where the folder should go, so creating the folder cannot succeed.
            QFile file(folder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(loadUlmeth("ULMETH1", "jpg"), QString());
        QCOMPARE(filesIn(elsewhere.path()), QStringList());
        // Only this kind leaves a real folder to look into; for the link, the target was already
        // checked above.
        if (kind == u"owner") QCOMPARE(filesIn(folder()), QStringList());
        QCOMPARE(Packs::tempFolder(), QString());
        // The route through Packs must refuse as well, with a picture that the subject-one pack
        // does hold when the folder is good.
        QCOMPARE(Packs::questionPicture(1, u"q101_roundabout"_qs, u"jpg"_qs), QString());
    }

    void theFolderComesFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("runtime"); // "temp": the case's folder; "": unset
        QTest::addColumn<bool>("inTmpDir");
        QTest::newRow("runtime folder") << u"temp"_qs << false;
        QTest::newRow("no runtime folder: TMPDIR") << QString() << true;
        QTest::newRow("relative runtime folder is ignored") << u"relative/dir"_qs << true;
    }
    void theFolderComesFromTheEnvironment()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, inTmpDir);
        QTemporaryDir tmp;
        // Set in every row, including the one that expects the runtime folder, which thereby shows
        // that XDG_RUNTIME_DIR takes precedence over TMPDIR.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // The row "temp" matches neither branch and keeps the absolute path that init() has set.
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else if (runtime != u"temp")
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString base = inTmpDir ? tmp.path() : m_runtime->path();
        QCOMPARE(loadUlmeth("ULMETH1", "jpg"), base + u"/Wendril/ULMETH1.jpg"_qs);
    }

    // The result holds at most 255 bytes; a path that would not fit is refused rather than
    // handed out cut short, which would name a different file.
    void aPathLongerThan255BytesIsRefused()
    {
        QString base = m_runtime->path();
        // Grows the path by two characters a round until it has at least 235. Starting from an
        // even length it ends at 236, and the cut then leaves a trailing slash, which is turned
        // into 'e'. With a trailing slash the last folder would drop out of the name and the sums
        // below would no longer hold.
        while (base.size() < 235)
            base += u"/d"_qs;
        base.truncate(235);
        if (base.endsWith(u'/')) base.back() = u'e';
        QVERIFY(QDir().mkpath(base));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base));
        const QString fits = loadUlmeth("ULMETH1", "jpg"); // 235 + 20 = 255 bytes
        // "/Wendril/ULMETH1.jpg" adds 20 characters, which gives the largest length a single byte
        // can hold. The count is in characters, which equals bytes as long as the temporary path
        // is plain ASCII.
        QCOMPARE(fits.size(), 255);
        QVERIFY(QFile::exists(fits));
        QCOMPARE(loadUlmeth("ULMETH1", "jpeg"), QString()); // 256 bytes
        // The refusal must come before the write: a file whose path cannot be reported would be
        // left lying there unknown to the caller.
        QVERIFY(!QFile::exists(base + u"/Wendril/ULMETH1.jpeg"_qs));
    }

    void theDiagramIsABaselineJpegOf750By1057()
    {
        const QByteArray jpeg = readAll(loadUlmeth("ULMETH1", "jpg"));
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        // Walk the markers up to the frame header: SOF0 is baseline, SOF2 progressive.
        int at = 2;
        // Stays at -1 if no frame header is found, which then fails the comparison with 0xC0.
        int frame = -1;
        // Four bytes are needed per step: 0xFF, the marker and its two-byte length.
        while (at + 4 <= jpeg.size()) {
            QCOMPARE(quint8(jpeg[at]), quint8(0xFF));
            const quint8 marker = quint8(jpeg[at + 1]);
            // The markers 0xC0 to 0xCF announce a frame, except 0xC4 (Huffman tables), 0xC8
            // (reserved) and 0xCC (arithmetic coding conditioning).
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                marker != 0xCC) {
                frame = marker;
                break;
            }
            // The length is big-endian and counts its own two bytes but not the marker. A segment
            // at 2 with length 16 therefore ends at 20, where the next marker starts.
            at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        }
        QCOMPARE(frame, 0xC0);
        QBuffer buffer;
        buffer.setData(jpeg);
        QImageReader reader(&buffer, "jpeg");
        QCOMPARE(reader.size(), QSize(750, 1057));
    }

    // Every question picture is in the pack of its subject: chapters 101-104, 901, 902 in
    // the subject-one pack, 307-313 in the subject-four pack, regional ones in both.
    void questionPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("subjectOne");
        QTest::addColumn<bool>("subjectFour");
        // Captures the chapter number: "q101_roundabout.svg" gives 101. Files without such a
        // prefix get no row.
        const QRegularExpression pattern(u"^q(\\d+)_.*\\.svg$"_qs);
        QDirIterator it(QStringLiteral(WENDRIL_SOURCE_DIR "/data/art/questions"), {u"*.svg"_qs},
                        QDir::Files);
        int rows = 0;
        while (it.hasNext()) {
            const QString file = it.next().section(u'/', -1);
            const auto match = pattern.match(file);
            // Animated drawings also match the pattern, because ".*" takes in ".anim", so they
            // have to be left out separately.
            if (!match.hasMatch() || file.endsWith(u".anim.svg"_qs)) continue;
            const int chapter = match.captured(1).toInt();
            // A regional picture such as one of chapter 205 is expected in both packs. A chapter
            // outside all these ranges gets false twice, so the case then demands that neither
            // pack holds it.
            const bool regional = chapter >= 200 && chapter <= 299;
            const bool one =
                (chapter >= 101 && chapter <= 104) || chapter == 901 || chapter == 902 || regional;
            const bool four = (chapter >= 307 && chapter <= 313) || regional;
            // Cutting four characters removes ".svg" and leaves the name of the resource.
            QTest::newRow(qPrintable(file)) << file.chopped(4) << one << four;
            ++rows;
        }
        // Guards against a wrong or empty source folder, which would otherwise leave the check
        // with no picture to look at.
        QVERIFY(rows > 0);
    }
    void questionPictures()
    {
        QFETCH(QString, name);
        QFETCH(bool, subjectOne);
        QFETCH(bool, subjectFour);
        // Each fetch is loaded and deleted at once, as the question pages do; a file left
        // behind would be reused by the other pack.
        const QString expected = folder() + u'/' + name + u".jpg"_qs;
        // Subject 3 is the number under which Packs reaches the subject-four pack. A picture
        // missing from a pack must give an empty path, so each row tests absence as well as
        // presence.
        for (const auto &[subject, inPack] :
             {std::pair{1, subjectOne}, std::pair{3, subjectFour}}) {
            const QString path = Packs::questionPicture(subject, name, u"jpg"_qs);
            QCOMPARE(path, inPack ? expected : QString());
            if (path.isEmpty()) continue;
            QImage picture(path, "JPEG");
            QVERIFY(!picture.isNull());
            QVERIFY(picture.width() >= 480);
            QVERIFY(QFile::remove(path));
        }
    }

    // Every skin picture the windows ask for, at the size its control shows it.
    void skinPictures_data()
    {
        // The default QSize() is invalid and marks the rows where no picture is expected.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Head") << u"Head"_qs << QSize(1920, 100);
        // Four sections with three states each, named like "WebSchool1" to "WebSchool3".
        for (const char *section : {"WebSchool", "TheoryStudy", "DriveSchool", "StudentInfo"})
            for (int state = 1; state <= 3; ++state) {
                const QString name = QLatin1String(section) + QString::number(state);
                QTest::newRow(qPrintable(name)) << name << QSize(75, 85);
            }
        for (const char *row : {"ListNormal", "ListFocus", "ListPress"})
            QTest::newRow(row) << QString::fromLatin1(row) << QSize(838, 45);
        for (const char *vehicle : {"SelCar", "SelTruck", "SelBus"})
            QTest::newRow(vehicle) << QString::fromLatin1(vehicle) << QSize(240, 160);
        QTest::newRow("SetKeyBoard") << u"SetKeyBoard"_qs << QSize(420, 240);
        QTest::newRow("MockExam1") << u"MockExam1"_qs << QSize(1024, 743);
        QTest::newRow("MockExam3") << u"MockExam3"_qs << QSize(1024, 743);
        QTest::newRow("MockExamLogin") << u"MockExamLogin"_qs << QSize(818, 614);
        QTest::newRow("Pass") << u"Pass"_qs << QSize(48, 48);
        QTest::newRow("NoPass") << u"NoPass"_qs << QSize(48, 48);
        QTest::newRow("name without case") << u"mockexamlogin"_qs << QSize(818, 614);
        QTest::newRow("unknown") << u"MockExam2"_qs << QSize();
        // The resource exists under this name but as another type, so the lookup has to respect
        // the type as well as the name.
        QTest::newRow("a sound is not a picture") << u"RightSound"_qs << QSize();
        QTest::newRow("empty") << QString() << QSize();
    }
    void skinPictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QByteArray bytes = Packs::skinPicture(name);
        if (!size.isValid()) {
            QVERIFY(bytes.isEmpty());
            return;
        }
        QImage picture;
        QVERIFY(picture.loadFromData(bytes, "JPEG"));
        QCOMPARE(picture.size(), size);
        // Skins are handed out as bytes; nothing lands in the temporary folder.
        QVERIFY(!QFileInfo::exists(folder()));
    }

    void theTwoSoundsAreShortAndDifferent()
    {
        QByteArray sounds[2];
        int i = 0;
        for (const QString &name : {u"RightSound"_qs, u"WrongSound"_qs}) {
            const QByteArray wav = Packs::sound(name);
            // More than the 44 bytes of a plain WAV header, so the fixed offsets read below are
            // inside the data and samples follow.
            QVERIFY2(wav.size() > 44, qPrintable(name));
            QCOMPARE(wav.left(4), QByteArray("RIFF"));
            QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
            QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1)); // PCM
            // Bits per sample, at offset 34; the sample rate is at 24 and the size of the sample
            // data at 40, all little-endian.
            QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
            const quint32 rate = qFromLittleEndian<quint32>(wav.constData() + 24);
            const quint32 bytes = qFromLittleEndian<quint32>(wav.constData() + 40);
            // Two bytes a sample and one channel: at a rate of 22050, 13230 bytes last 13230 /
            // 44100 = 0.3 seconds.
            const double seconds = double(bytes) / (rate * 2.0);
            QVERIFY2(seconds > 0.15 && seconds < 1.0, qPrintable(QString::number(seconds)));
            sounds[i++] = wav;
        }
        QVERIFY(sounds[0] != sounds[1]);
        // A picture asked for as a sound is refused just like an unknown name.
        QVERIFY(Packs::sound(u"Head"_qs).isEmpty());
        QVERIFY(Packs::sound(u"NoSound"_qs).isEmpty());
    }

    void materials_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("kind"); // jpeg, gif, text or "" for no file
        QTest::newRow("sign") << u"交通标志"_qs << u"P02"_qs << u"jpg"_qs << u"jpeg"_qs;
        // An animation is asked for as "swf" and its file carries that extension, but the content
        // is a GIF.
        QTest::newRow("sign animation") << u"交通标志"_qs << u"S01"_qs << u"swf"_qs << u"gif"_qs;
        QTest::newRow("gesture") << u"交警手势"_qs << u"G01"_qs << u"jpg"_qs << u"jpeg"_qs;
        QTest::newRow("gesture animation") << u"交警手势"_qs << u"GA1"_qs << u"swf"_qs << u"gif"_qs;
        QTest::newRow("last gesture animation")
            << u"交警手势"_qs << u"GA8"_qs << u"swf"_qs << u"gif"_qs;
        QTest::newRow("last gesture still")
            << u"交警手势"_qs << u"G08"_qs << u"jpg"_qs << u"jpeg"_qs;
        QTest::newRow("road marking") << u"交通标志"_qs << u"L01"_qs << u"jpg"_qs << u"jpeg"_qs;
        QTest::newRow("auxiliary sign") << u"交通标志"_qs << u"F07"_qs << u"jpg"_qs << u"jpeg"_qs;
        QTest::newRow("accident") << u"事故图解"_qs << u"A02"_qs << u"jpg"_qs << u"jpeg"_qs;
        QTest::newRow("accident animation")
            << u"事故图解"_qs << u"A04"_qs << u"swf"_qs << u"gif"_qs;
        QTest::newRow("instruments") << u"仪表图解"_qs << u"ULMETH1"_qs << u"jpg"_qs << u"jpeg"_qs;
        QTest::newRow("rules") << u"交通法规"_qs << u"R03"_qs << u"txt"_qs << u"text"_qs;
        QTest::newRow("guide") << u"考试指南"_qs << u"E01"_qs << u"txt"_qs << u"text"_qs;
        QTest::newRow("section without a pack")
            << u"动画讲解"_qs << u"GA1"_qs << u"swf"_qs << QString();
        // The name is valid elsewhere: both question packs hold the K pictures. Material lookup
        // must stay within the pack of the section and not fall back to another.
        QTest::newRow("dashboard light only in the question packs")
            << u"仪表图解"_qs << u"K01"_qs << u"jpg"_qs << QString();
        QTest::newRow("item of another pack")
            << u"交警手势"_qs << u"A01"_qs << u"jpg"_qs << QString();
        QTest::newRow("picture asked as text")
            << u"交通标志"_qs << u"P02"_qs << u"txt"_qs << QString();
    }
    void materials()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, kind);
        const QString path = Packs::material(section, name, ext);
        if (kind.isEmpty()) {
            QCOMPARE(path, QString());
            return;
        }
        QCOMPARE(path, folder() + u'/' + name + u'.' + ext);
        if (kind == u"text") {
            QStringDecoder utf8(QStringDecoder::Utf8);
            // Decoding comes first because hasError() reports on what has been decoded so far; the
            // length is then counted in characters, not bytes.
            const QString text = utf8.decode(readAll(path));
            QVERIFY(!utf8.hasError());
            QVERIFY(text.size() > 100);
            return;
        }
        QImageReader reader(path);
        QCOMPARE(reader.format(), kind.toLatin1());
        QVERIFY(!reader.read().isNull());
        // A GIF with a single frame would open fine but show no movement.
        if (kind == u"gif") QVERIFY(reader.imageCount() > 1);
    }

    void signThumbnailsOfTheSignLists()
    {
        // The thumbnails are named J1 to J8 after the number of the list; 9 is the first number
        // past the end and must give nothing.
        for (int list = 1; list <= 8; ++list) {
            const QString path = Packs::signThumbnail(list);
            QCOMPARE(path, folder() + u"/J"_qs + QString::number(list) + u".jpg"_qs);
            QVERIFY(!QImage(path, "JPEG").isNull());
        }
        QCOMPARE(Packs::signThumbnail(9), QString());
    }

    // Signs, markings, police signal stills, dashboard lights and accident stills are drawn
    // once and held by both question packs under their own names.
    void sharedPicturesAreInBothQuestionPacks_data()
    {
        QTest::addColumn<QString>("name");
        // Each pattern wants one letter followed only by digits, so "G01" gets a row while the
        // animation "GA1" does not.
        const QList<std::pair<QString, QString>> folders{{u"signs"_qs, u"^[WPMDTCFL]\\d+$"_qs},
                                                         {u"gestures"_qs, u"^G\\d+$"_qs},
                                                         {u"lights"_qs, u"^K\\d+$"_qs},
                                                         {u"accidents"_qs, u"^A\\d+$"_qs}};
        for (const auto &[folder, pattern] : folders) {
            const QRegularExpression names(pattern);
            QDirIterator it(QStringLiteral(WENDRIL_SOURCE_DIR "/data/art/") + folder, {u"*.svg"_qs},
                            QDir::Files);
            int rows = 0;
            while (it.hasNext()) {
                const QString path = it.next();
                const QString name = QFileInfo(path).completeBaseName();
                if (!names.match(name).hasMatch()) continue;
                QFile svg(path);
                QVERIFY(svg.open(QIODevice::ReadOnly));
                // The attribute is looked for in the first line only, and in no more than its
                // first 4096 bytes, so a drawing has to carry it there to count as an animation.
                if (svg.readLine(4096).contains("data-frames=")) continue; // an animation
                QTest::newRow(qPrintable(name)) << name;
                ++rows;
            }
            // Checked for each folder, so a renamed or emptied one is noticed even when the others
            // still supply rows.
            QVERIFY2(rows > 0, qPrintable(folder));
        }
    }
    void sharedPicturesAreInBothQuestionPacks()
    {
        QFETCH(QString, name);
        for (int subject : {1, 3}) {
            const QString path = Packs::questionPicture(subject, name, u"jpg"_qs);
            QCOMPARE(path, folder() + u'/' + name + u".jpg"_qs);
            const QImage picture(path, "JPEG");
            QVERIFY(!picture.isNull());
            QVERIFY(picture.width() >= 480);
            // Both packs write to the same path, so without this the second round could be
            // satisfied by the file from the first.
            QVERIFY(QFile::remove(path));
        }
    }

    // Every item of the material catalogue is held by the pack of its section, as its type;
    // no list is empty, and every sign list has its thumbnail.
    void everyCatalogueItemIsInItsPack()
    {
        QFile file(QStringLiteral(WENDRIL_SOURCE_DIR "/data/material/catalogue.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const QJsonArray lists = doc.object().value(u"lists"_qs).toArray();
        QVERIFY(!lists.isEmpty());
        for (const QJsonValue &value : lists) {
            const QJsonObject list = value.toObject();
            const int id = list.value(u"id"_qs).toInt();
            const QString section = list.value(u"section"_qs).toString();
            const QJsonArray items = list.value(u"items"_qs).toArray();
            QVERIFY2(!items.isEmpty(), qPrintable(QString::number(id)));
            // The id of a sign list doubles as the number of its thumbnail, so a new sign list in
            // the catalogue also needs a J picture.
            if (section == u"交通标志") QVERIFY(!Packs::signThumbnail(id).isEmpty());
            for (const QJsonValue &entry : items) {
                const QJsonObject item = entry.toObject();
                const QString name = item.value(u"name"_qs).toString();
                const QString type = item.value(u"type"_qs).toString();
                // List number and item name, as in "3 P02", to identify the entry in a failure
                // message, since the whole catalogue runs as one case.
                const QString where = QString::number(id) + u' ' + name;
                QVERIFY2(!item.value(u"caption"_qs).toString().isEmpty(), qPrintable(where));
                const QString path = Packs::material(section, name, type);
                QVERIFY2(!path.isEmpty(), qPrintable(where));
                if (type == u"txt") {
                    QStringDecoder utf8(QStringDecoder::Utf8);
                    const QString text = utf8.decode(readAll(path));
                    QVERIFY2(!utf8.hasError() && text.size() > 100, qPrintable(where));
                } else {
                    QImageReader reader(path);
                    // Whatever is neither "txt" nor "swf" has to be a JPEG, so a further type in
                    // the catalogue would need a branch here.
                    QCOMPARE(reader.format(),
                             type == u"swf" ? QByteArray("gif") : QByteArray("jpeg"));
                    QVERIFY2(!reader.read().isNull(), qPrintable(where));
                }
            }
        }
    }
};

// Runs without a GUI application, so no display is needed; QImage and QImageReader work without
// one.
QTEST_GUILESS_MAIN(TestPacks)
#include "test_packs.moc"
