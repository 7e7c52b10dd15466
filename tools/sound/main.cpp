// wendril-sound: synthesises a short sound from a recipe into a 16-bit mono WAV file.
//
//   wendril-sound <recipe.json> <out.wav>
//
// A recipe: {"rate": 22050, "peak": 0.7, "notes": [{"at": 0.0, "freq": 880, "length": 0.3,
// "wave": "bell", "decay": 0.12, "to": 660, "gain": 1.0}, ...]}. "at" and "length" are
// seconds; "decay" is the time constant of the fade (default: a third of the length);
// "to" glides the pitch to that frequency; waves are "sine", "bell", "reed", "triangle".
// The mix is scaled so that its loudest sample is "peak" of full scale.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

double wave(const QString &kind, double phase)
{
    const double tau = 2 * std::numbers::pi;
    if (kind == u"bell") // a struck tone: the fundamental with quieter, higher partials
        return std::sin(tau * phase) + 0.35 * std::sin(tau * 2.0 * phase) +
               0.12 * std::sin(tau * 3.01 * phase);
    if (kind == u"reed") // odd harmonics: hollow and buzzy
        return std::sin(tau * phase) + 0.45 * std::sin(tau * 3 * phase) +
               0.25 * std::sin(tau * 5 * phase) + 0.12 * std::sin(tau * 7 * phase);
    if (kind == u"triangle") {
        const double p = phase - std::floor(phase);
        return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    }
    return std::sin(tau * phase);
}

bool fail(const char *what, const QString &path)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(path), what);
    return false;
}

bool synthesise(const QString &recipePath, const QString &outPath)
{
    QFile file(recipePath);
    if (!file.open(QIODevice::ReadOnly)) return fail("cannot read", recipePath);
    QJsonParseError error;
    const QJsonObject recipe = QJsonDocument::fromJson(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError) return fail("not a JSON recipe", recipePath);
    const int rate = recipe.value(u"rate").toInt(22050);
    const double peak = recipe.value(u"peak").toDouble(0.7);
    const QJsonArray notes = recipe.value(u"notes").toArray();
    if (rate < 8000 || rate > 96000 || notes.isEmpty() || peak <= 0 || peak > 1)
        return fail("needs a rate of 8000-96000, a peak in (0, 1] and notes", recipePath);

    double total = 0;
    for (const auto &n : notes) {
        const QJsonObject note = n.toObject();
        total = std::max(total, note.value(u"at").toDouble() + note.value(u"length").toDouble());
    }
    if (total <= 0 || total > 5)
        return fail("a sound lasts more than 0 and at most 5 seconds", recipePath);
    std::vector<double> mix(size_t(std::ceil(total * rate)) + 1, 0.0);

    for (const auto &n : notes) {
        const QJsonObject note = n.toObject();
        const double at = note.value(u"at").toDouble();
        const double length = note.value(u"length").toDouble();
        const double from = note.value(u"freq").toDouble();
        const double to = note.value(u"to").toDouble(from);
        const double decay = note.value(u"decay").toDouble(length / 3);
        const double gain = note.value(u"gain").toDouble(1.0);
        const QString kind = note.value(u"wave").toString(QStringLiteral("sine"));
        if (length <= 0 || from <= 0 || to <= 0 || decay <= 0 || at < 0)
            return fail("a note needs a length, a frequency and a decay above 0", recipePath);
        const double attack = std::min(0.006, length / 4);
        const double release = std::min(0.02, length / 4);
        double phase = 0;
        const size_t first = size_t(at * rate);
        const size_t count = size_t(length * rate);
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = double(i) / rate;
            const double freq = from + (to - from) * (t / length);
            phase += freq / rate;
            double envelope = std::exp(-t / decay);
            if (t < attack) envelope *= t / attack;
            if (t > length - release) envelope *= (length - t) / release;
            mix[first + i] += gain * envelope * wave(kind, phase);
        }
    }

    double loudest = 0;
    for (double s : mix)
        loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0) return fail("the recipe makes silence", recipePath);
    QByteArray pcm;
    pcm.resize(qsizetype(mix.size() * 2));
    for (size_t i = 0; i < mix.size(); ++i) {
        const auto sample = qint16(std::lround(mix[i] / loudest * peak * 32767));
        qToLittleEndian(sample, pcm.data() + i * 2);
    }

    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    wav.append(pcm);

    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(wav) != wav.size() || !out.commit())
        return fail("cannot write", outPath);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wendril-sound <recipe.json> <out.wav>\n");
        return 2;
    }
    return synthesise(QFile::decodeName(argv[1]), QFile::decodeName(argv[2])) ? 0 : 1;
}
