// wendril-art: renders the SVG artwork under data/art into the pictures the packs embed.
//
//   wendril-art render <in.svg> <out.jpg|png|bmp|gif> [--size WxH] [--scale F]
//                      [--variant NAME] [--quality Q]
//   wendril-art batch <jobs.txt>        one render per line, fields separated by tabs
//   wendril-art preview <out-dir> <svg or folder>...
//                                       every picture, variant and frame as PNG for viewing
//
// A ".gif" output is an animation of the SVG's frames (data-frames on the root). JPEG is
// written baseline. No window system is needed: the tool runs on the offscreen platform.
#include "GifWriter.h"
#include "SvgVariant.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

struct Job
{
    Job(const QString &in, const QString &out) : input(in), output(out) {}
    QString input;
    QString output;
    QSize size;
    double scale = 1.0;
    QString variant;
    int quality = 90;
};

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

std::optional<Job> parseJob(const QStringList &args)
{
    if (args.size() < 2) return std::nullopt;
    Job job{args[0], args[1]};
    for (int i = 2; i + 1 < args.size(); i += 2) {
        const QString &key = args[i];
        const QString &value = args[i + 1];
        if (key == u"--size") {
            const QStringList wh = value.split(QLatin1Char('x'));
            if (wh.size() != 2) return std::nullopt;
            job.size = QSize(wh[0].toInt(), wh[1].toInt());
            if (job.size.isEmpty()) return std::nullopt;
        } else if (key == u"--scale") {
            job.scale = value.toDouble();
            if (job.scale <= 0) return std::nullopt;
        } else if (key == u"--variant") {
            job.variant = value;
        } else if (key == u"--quality") {
            job.quality = value.toInt();
        } else {
            return std::nullopt;
        }
    }
    if (args.size() % 2 != 0) return std::nullopt;
    return job;
}

QImage renderSvg(const QByteArray &svg, const Job &job, QString *error)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        *error = QStringLiteral("not a valid SVG picture");
        return {};
    }
    QSize size = job.size;
    if (size.isEmpty()) size = (QSizeF(renderer.defaultSize()) * job.scale).toSize();
    if (size.isEmpty()) {
        *error = QStringLiteral("the picture has no size");
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

bool runJob(const Job &job)
{
    auto fail = [&](const QString &why) {
        err() << job.input << ": " << why << Qt::endl;
        return false;
    };
    QFile source(job.input);
    if (!source.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read"));
    const SvgVariant svg(source.readAll());
    if (!svg.isValid()) return fail(svg.error());
    QDir().mkpath(QFileInfo(job.output).absolutePath());
    const QString suffix = QFileInfo(job.output).suffix().toLower();
    QString error;

    if (suffix == u"gif") {
        if (!svg.isAnimation()) return fail(QStringLiteral("a GIF needs data-frames on the root"));
        QList<GifWriter::Frame> frames;
        for (int i = 0; i < svg.frameCount(); ++i) {
            const QImage image = renderSvg(svg.select(QString::number(i + 1)), job, &error);
            if (image.isNull()) return fail(error);
            frames.append({image, svg.frameDelay(i)});
        }
        const QByteArray gif = GifWriter::encode(frames);
        if (gif.isEmpty() || !writeFile(job.output, gif))
            return fail(QStringLiteral("cannot write ") + job.output);
        return true;
    }

    if (!job.variant.isEmpty() && !svg.variants().contains(job.variant))
        return fail(QStringLiteral("no variant ") + job.variant);
    const QImage image = renderSvg(svg.select(job.variant), job, &error);
    if (image.isNull()) return fail(error);
    QByteArray format = suffix == u"jpg" ? QByteArray("jpeg") : suffix.toLatin1();
    QSaveFile file(job.output);
    if (!file.open(QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write ") + job.output);
    QImageWriter writer(&file, format);
    if (format == "jpeg") {
        writer.setQuality(job.quality);
        writer.setProgressiveScanWrite(false);
    }
    if (!writer.write(image) || !file.commit())
        return fail(QStringLiteral("cannot write ") + job.output + QStringLiteral(": ") +
                    writer.errorString());
    return true;
}

int batch(const QString &jobsPath)
{
    QFile jobs(jobsPath);
    if (!jobs.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err() << jobsPath << ": cannot read" << Qt::endl;
        return 1;
    }
    int failures = 0;
    int line = 0;
    while (!jobs.atEnd()) {
        ++line;
        const QString text = QString::fromUtf8(jobs.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
        const auto job = parseJob(text.split(QLatin1Char('\t'), Qt::SkipEmptyParts));
        if (!job) {
            err() << jobsPath << ":" << line << ": bad job" << Qt::endl;
            ++failures;
        } else if (!runJob(*job)) {
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

int preview(const QString &outDir, const QStringList &inputs)
{
    QStringList files;
    for (const QString &input : inputs) {
        if (QFileInfo(input).isDir()) {
            QDirIterator it(input, {QStringLiteral("*.svg")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
        } else {
            files.append(input);
        }
    }
    files.sort();
    int failures = 0;
    for (const QString &path : files) {
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly)) {
            ++failures;
            continue;
        }
        const SvgVariant svg(source.readAll());
        const QString base = outDir + QLatin1Char('/') + QFileInfo(path).completeBaseName();
        const QStringList variants = svg.variants();
        if (variants.isEmpty()) {
            failures += !runJob({path, base + QStringLiteral(".png")});
            continue;
        }
        for (const QString &v : variants) {
            Job job{path, base + QLatin1Char('_') + v + QStringLiteral(".png")};
            job.variant = v;
            failures += !runJob(job);
        }
        if (svg.isAnimation()) failures += !runJob({path, base + QStringLiteral(".gif")});
    }
    err() << files.size() << " pictures into " << outDir << Qt::endl;
    return failures ? 1 : 0;
}

int usage()
{
    err() << "usage: wendril-art render <in.svg> <out> [--size WxH] [--scale F] "
             "[--variant NAME] [--quality Q]\n"
             "       wendril-art batch <jobs.txt>\n"
             "       wendril-art preview <out-dir> <svg or folder>..."
          << Qt::endl;
    return 2;
}

} // namespace

// The offscreen platform complains about a missing runtime folder, which it never uses here.
static QtMessageHandler standardHandler = nullptr;

static void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(u"QStandardPaths:")) standardHandler(type, context, message);
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    standardHandler = qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.first();
    if (command == u"render") {
        const auto job = parseJob(args.mid(1));
        return job ? (runJob(*job) ? 0 : 1) : usage();
    }
    if (command == u"batch" && args.size() == 2) return batch(args[1]);
    if (command == u"preview" && args.size() >= 3) return preview(args[1], args.mid(2));
    return usage();
}
