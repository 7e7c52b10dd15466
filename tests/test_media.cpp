// The media utilities: skin pictures, pictures in rich text, the temporary folder, the
// sounds, the animation player, and the program's binding to the packs.
#include "core/MessageBox.h"
#include "ui/AnimationPlayer.h"
#include "media/MediaUtils.h"
#include "media/Packs.h"
#include "ui/RichTextPicture.h"
#include "ui/SkinPicture.h"
#include "ui/SoundPlayer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextImageFormat>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

int imagesIn(const QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) ++count;
    return count;
}

QStringList everything(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

} // namespace

class TestMedia : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_savedRuntime;

    QString folder() const { return m_runtime->path() + QStringLiteral("/Wendril"); }

private Q_SLOTS:
    void initTestCase()
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        MessageBox::setRecording(true);
    }

    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        MessageBox::takeShown();
    }

    void cleanup()
    {
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        m_runtime.reset();
    }

    void loadSkinPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size"); // invalid: the image ends up empty
        QTest::newRow("header") << u"Head"_qs << QSize(1920, 100);
        QTest::newRow("hover state") << u"DriveSchool3"_qs << QSize(75, 85);
        QTest::newRow("without case") << u"selbus"_qs << QSize(240, 160);
        QTest::newRow("unknown name") << u"NoSuchSkin"_qs << QSize();
        QTest::newRow("empty name") << QString() << QSize();
        QTest::newRow("path-like name") << u"../Head"_qs << QSize();
    }
    void loadSkinPicture()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QLabel image;
        QPixmap before(10, 10);
        before.fill(Qt::red);
        image.setPixmap(before);

        Media::LoadSkinPicture(&image, name);
        if (size.isValid())
            QCOMPARE(image.pixmap().size(), size);
        else
            QVERIFY(image.pixmap().isNull());
        QCOMPARE(MessageBox::takeShown().size(), 0);
    }

    void insertPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("jpg") << u"diagram.jpg"_qs << true;
        QTest::newRow("JPG in capitals") << u"DIAGRAM.JPG"_qs << true;
        QTest::newRow("png") << u"diagram.png"_qs << true;
        QTest::newRow("other kinds insert nothing") << u"diagram.gif"_qs << false;
        QTest::newRow("missing file") << u"missing.jpg"_qs << false;
    }
    void insertPicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, inserted);
        QImage source(120, 80, QImage::Format_RGB32);
        source.fill(QColor(30, 120, 200));
        const QString path = m_runtime->path() + u'/' + file;
        if (!file.startsWith(u"missing"_qs)) {
            const QString suffix = QFileInfo(file).suffix().toLower();
            QVERIFY(source.save(path, suffix == u"png"_qs   ? "PNG"
                                      : suffix == u"gif"_qs ? "PNG"
                                                            : "JPEG"));
        }
        QApplication::clipboard()->setText(u"abc"_qs);

        QTextBrowser richText;
        richText.setPlainText(u"正确答案：A"_qs);
        QTextCursor caret = richText.textCursor();
        caret.movePosition(QTextCursor::End);
        richText.setTextCursor(caret);
        QVERIFY(richText.isReadOnly());

        QCOMPARE(Media::InsertPicture(&richText, path), inserted);
        QVERIFY(richText.isReadOnly());
        QCOMPARE(imagesIn(richText.document()), inserted ? 1 : 0);
        QVERIFY(richText.toPlainText().startsWith(u"正确答案：A"_qs));
        if (inserted) {
            // At the caret, which moves past the picture.
            QCOMPARE(richText.textCursor().position(), richText.document()->characterCount() - 1);
            QTextImageFormat format;
            for (auto it = richText.document()->lastBlock().begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    format = it.fragment().charFormat().toImageFormat();
            const QImage shown = richText.document()
                                     ->resource(QTextDocument::ImageResource, QUrl(format.name()))
                                     .value<QImage>();
            QCOMPARE(shown.size(), source.size());
        }
        QCOMPARE(QApplication::clipboard()->text(), u"abc"_qs);
    }

    void emptyingWalksNestedFoldersAndKeepsThem()
    {
        const QString root = m_runtime->path() + u"/tree"_qs;
        writeFile(root + u"/a.jpg"_qs, "1");
        writeFile(root + u"/.hidden"_qs, "2");
        writeFile(root + u"/one/b.txt"_qs, "3");
        writeFile(root + u"/one/two/c.swf"_qs, "4");
        writeFile(root + u"/one/two/three/d.gif"_qs, "5");
        QVERIFY(QDir().mkpath(root + u"/empty"_qs));
        // A link to a folder outside is removed, and what it points to stays.
        QTemporaryDir outside;
        writeFile(outside.path() + u"/keep.txt"_qs, "6");
        QVERIFY(QFile::link(outside.path(), root + u"/one/link"_qs));
        QVERIFY(QFile::link(root + u"/nowhere"_qs, root + u"/one/two/broken"_qs));

        Media::EmptyTempFolder(root);
        QCOMPARE(everything(root),
                 (QStringList{u"empty"_qs, u"one"_qs, u"one/two"_qs, u"one/two/three"_qs}));
        QVERIFY(QFile::exists(outside.path() + u"/keep.txt"_qs));
    }

    void emptyingOnCloseUsesOnlyTheFolderOfThePacks_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("never created") << u"none"_qs;
        QTest::newRow("the packs' folder") << u"ours"_qs;
        QTest::newRow("a link to another folder") << u"link"_qs;
    }
    void emptyingOnCloseUsesOnlyTheFolderOfThePacks()
    {
        QFETCH(QString, state);
        QTemporaryDir outside;
        writeFile(outside.path() + u"/keep.txt"_qs, "x");
        if (state == u"ours")
            QVERIFY(!Packs::material(u"交通法规"_qs, u"R01"_qs, u"txt"_qs).isEmpty());
        else if (state == u"link")
            QVERIFY(QFile::link(outside.path(), folder()));

        Media::EmptyTempFolder();
        if (state == u"none") QVERIFY(!QFileInfo::exists(folder()));
        if (state == u"ours") QCOMPARE(everything(folder()), QStringList());
        QVERIFY(QFile::exists(outside.path() + u"/keep.txt"_qs));
    }

    void playingASoundDoesNotWait()
    {
        QElapsedTimer timer;
        timer.start();
        Media::PlaySound(u"RightSound"_qs);
        Media::PlaySound(u"WrongSound"_qs);
        Media::PlaySound(u"RightSound"_qs);
        Media::PlaySound(u"NoSuchSound"_qs);
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(everything(folder()), (QStringList{u"RightSound.wav"_qs, u"WrongSound.wav"_qs}));
    }

    void theSoundsDecode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("right") << u"RightSound"_qs;
        QTest::newRow("wrong") << u"WrongSound"_qs;
    }
    void theSoundsDecode()
    {
        QFETCH(QString, name);
        const QString path = Packs::saveToTempFolder(name, u"wav"_qs, Packs::sound(name));
        QVERIFY(!path.isEmpty());
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(effect.status() != QSoundEffect::Loading &&
                                     effect.status() != QSoundEffect::Null,
                                 5000);
        QCOMPARE(effect.status(), QSoundEffect::Ready);
    }

    void animationKinds_data()
    {
        QTest::addColumn<QByteArray>("content"); // "pack": the gesture animation of Glisane
        QTest::addColumn<AnimationPlayer::Kind>("kind");
        QTest::newRow("animated GIF") << QByteArray("pack") << AnimationPlayer::Kind::Movie;
        QTest::newRow("Flash") << QByteArray("FWS\x08\x20\x00\x00\x00", 8)
                               << AnimationPlayer::Kind::Unsupported;
        QTest::newRow("compressed Flash")
            << QByteArray("CWS\x0a....") << AnimationPlayer::Kind::Unsupported;
        QTest::newRow("MP4") << QByteArray("\x00\x00\x00\x18"
                                           "ftypmp42",
                                           12)
                             << AnimationPlayer::Kind::Video;
        QTest::newRow("WebM") << QByteArray("\x1A\x45\xDF\xA3\x01\x00", 6)
                              << AnimationPlayer::Kind::Video;
        QTest::newRow("not an animation")
            << QByteArray("hello") << AnimationPlayer::Kind::Unsupported;
        QTest::newRow("empty file") << QByteArray() << AnimationPlayer::Kind::None;
    }
    void animationKinds()
    {
        QFETCH(QByteArray, content);
        QFETCH(AnimationPlayer::Kind, kind);
        QString path = m_runtime->path() + u"/movie.swf"_qs;
        if (content == "pack")
            path = Packs::material(u"交警手势"_qs, u"GA1"_qs, u"swf"_qs);
        else
            writeFile(path, content);
        QCOMPARE(AnimationPlayer::kindOfFile(path), kind);
        QCOMPARE(AnimationPlayer::kindOfFile(m_runtime->path() + u"/missing.swf"_qs),
                 AnimationPlayer::Kind::None);
    }

    // The question pages delete the fetched file at once; the animation goes on playing.
    void anAnimationPlaysAfterItsFileIsDeleted()
    {
        const QString gif = Packs::material(u"事故图解"_qs, u"A04"_qs, u"swf"_qs);
        AnimationPlayer player;
        player.resize(390, 220);
        player.show();
        player.setMovie(gif);
        QVERIFY(QFile::remove(gif));
        QCOMPARE(player.kind(), AnimationPlayer::Kind::Movie);
        player.play();
        QVERIFY(player.isPlaying());
        const QImage first = player.grab().toImage();
        QTRY_VERIFY_WITH_TIMEOUT(player.grab().toImage() != first, 3000);
        player.stop();
        QVERIFY(!player.isPlaying());

        player.setMovie(QString());
        QCOMPARE(player.kind(), AnimationPlayer::Kind::None);
        QVERIFY(!player.isPlaying());
    }

    void aFlashFileShowsThePlaceholder()
    {
        const QString path = m_runtime->path() + u"/old.swf"_qs;
        writeFile(path, QByteArray("FWS\x08\x20\x00\x00\x00", 8));
        AnimationPlayer player;
        player.resize(300, 120);
        player.setMovie(path);
        player.play();
        QCOMPARE(player.kind(), AnimationPlayer::Kind::Unsupported);
        QVERIFY(!player.isPlaying());
        // Something is drawn: not the blank widget an empty player shows.
        AnimationPlayer blank;
        blank.resize(300, 120);
        QVERIFY(player.grab().toImage() != blank.grab().toImage());
    }

    // The program binds every pack when it loads: without one it does not start at all.
    void theProgramDoesNotStartWithoutAPack_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("Ulmeth") << u"libUlmeth.so"_qs;
        QTest::newRow("Orvane") << u"libOrvane.so"_qs;
        QTest::newRow("Talvix") << u"libTalvix.so"_qs;
        QTest::newRow("Cobrell") << u"libCobrell.so"_qs;
    }
    void theProgramDoesNotStartWithoutAPack()
    {
        QFETCH(QString, missing);
        const QString bin = QStringLiteral(WENDRIL_BIN_DIR);
        QTemporaryDir install;
        QStringList files{u"Wendril"_qs};
        for (const QString &lib : QDir(bin).entryList({u"lib*.so"_qs}, QDir::Files))
            files.append(lib);
        QVERIFY(files.contains(missing));
        for (const QString &f : files)
            if (f != missing) QVERIFY(QFile::copy(bin + u'/' + f, install.path() + u'/' + f));

        QProcess program;
        program.start(install.path() + u"/Wendril"_qs, {});
        QVERIFY(program.waitForFinished(20000));
        QVERIFY(program.exitCode() != 0);
        QVERIFY(QString::fromLocal8Bit(program.readAllStandardError()).contains(missing));
    }
};

QTEST_MAIN(TestMedia)
#include "test_media.moc"
