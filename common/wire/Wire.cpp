#include "Wire.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <bit>
#include <limits>

namespace Wire {

namespace {

// Request keys.
constexpr QLatin1StringView KeyServer("server");
constexpr QLatin1StringView KeyGuid("guid");
constexpr QLatin1StringView KeyProvider("provider");
constexpr QLatin1StringView KeyMode("mode");
constexpr QLatin1StringView KeyCommand("command");
constexpr QLatin1StringView KeySession("session");
constexpr QLatin1StringView KeyLearnerKey("key"); // in requests and replies
// Reply keys.
constexpr QLatin1StringView KeyOk("ok");
constexpr QLatin1StringView KeyError("error");
constexpr QLatin1StringView KeyColumns("columns");
constexpr QLatin1StringView KeyRows("rows");

constexpr qint64 MaxMapEntries = 16;

// Writes one frame: the header, then the payload in CBOR, straight into one buffer.
class FrameWriter
{
public:
    FrameWriter() { m_out.resize(HeaderSize); }

    void startMap(qsizetype entries) { head(5, quint64(entries)); }
    void startArray(qsizetype items) { head(4, quint64(items)); }
    void append(bool b) { m_out.append(char(b ? 0xF5 : 0xF4)); }
    void appendNull() { m_out.append(char(0xF6)); }
    void append(qint64 n)
    {
        if (n >= 0)
            head(0, quint64(n));
        else
            head(1, quint64(-1 - n));
    }
    void append(quint64 n) { head(0, n); }
    void append(double d)
    {
        char bytes[9];
        bytes[0] = char(0xFB);
        qToBigEndian(d, bytes + 1);
        m_out.append(bytes, sizeof bytes);
    }
    void append(QLatin1StringView text)
    {
        head(3, quint64(text.size()));
        m_out.append(text.data(), text.size());
    }
    void append(QStringView text)
    {
        // UTF-8 takes at most three bytes per UTF-16 unit.
        thread_local QByteArray utf8;
        utf8.resize(text.size() * 3);
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const qsizetype n = encoder.appendToBuffer(utf8.data(), text) - utf8.data();
        head(3, quint64(n));
        m_out.append(utf8.constData(), n);
    }
    void append(const QString &text) { append(QStringView(text)); }
    void append(const QByteArray &bytes)
    {
        head(2, quint64(bytes.size()));
        m_out.append(bytes);
    }

    QByteArray frame()
    {
        qToBigEndian(static_cast<quint32>(m_out.size() - HeaderSize), m_out.data());
        return std::move(m_out);
    }

private:
    // The item's major type and its number (a value, or a length), in the shortest form.
    void head(quint8 major, quint64 n)
    {
        char bytes[9];
        const char type = char(major << 5);
        if (n < 24) {
            m_out.append(char(type | char(n)));
            return;
        }
        qsizetype size;
        if (n <= 0xFF) {
            bytes[0] = char(type | 24);
            bytes[1] = char(n);
            size = 2;
        } else if (n <= 0xFFFF) {
            bytes[0] = char(type | 25);
            qToBigEndian(quint16(n), bytes + 1);
            size = 3;
        } else if (n <= 0xFFFFFFFFu) {
            bytes[0] = char(type | 26);
            qToBigEndian(quint32(n), bytes + 1);
            size = 5;
        } else {
            bytes[0] = char(type | 27);
            qToBigEndian(n, bytes + 1);
            size = 9;
        }
        m_out.append(bytes, size);
    }

    QByteArray m_out;
};

void writeValue(FrameWriter &w, const QVariant &v)
{
    if (v.isNull()) {
        w.appendNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        w.append(v.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        w.append(static_cast<qint64>(v.toLongLong()));
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        w.append(static_cast<quint64>(v.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        w.append(v.toDouble());
        break;
    case QMetaType::QByteArray:
        w.append(v.toByteArray());
        break;
    default:
        w.append(v.toString());
        break;
    }
}

// Reads one CBOR payload item by item, straight from its bytes. Only what the writer above
// makes is accepted: items of definite length, no tags. A length is checked against the bytes
// that are left before anything is allocated for it.
class PayloadReader
{
public:
    explicit PayloadReader(QByteArrayView payload)
        : m_at(reinterpret_cast<const uchar *>(payload.data())), m_end(m_at + payload.size())
    {
    }

    bool atEnd() const { return m_at == m_end; }
    qsizetype left() const { return m_end - m_at; }

    bool container(quint8 wanted, quint64 &count)
    {
        quint8 major;
        // Each entry takes at least one byte: a longer count is a lie.
        return next(major, count) && major == wanted && count <= quint64(left());
    }

    bool text(QString &out)
    {
        QByteArrayView bytes;
        return string(3, bytes) && utf8(bytes, out);
    }

    // One scalar cell of a result row.
    bool cell(QVariant &out)
    {
        if (atEnd()) return false;
        const uchar first = *m_at;
        quint8 major;
        quint64 n;
        if (!next(major, n)) return false;
        QByteArrayView bytes;
        switch (major) {
        case 0:
        case 1:
            if (n > quint64(std::numeric_limits<qint64>::max())) return false;
            out = QVariant(major == 0 ? qlonglong(n) : qlonglong(-1 - qint64(n)));
            return true;
        case 2:
            if (!body(n, bytes)) return false;
            out = QVariant(bytes.toByteArray());
            return true;
        case 3: {
            QString t;
            if (!body(n, bytes) || !utf8(bytes, t)) return false;
            out = QVariant(t);
            return true;
        }
        case 7:
            return simple(first, n, out);
        default:
            return false;
        }
    }

private:
    bool next(quint8 &major, quint64 &n) { return take(m_at, major, n); }

    // Reads an item's head at `at`: its major type and its number (value, length or count).
    bool take(const uchar *&at, quint8 &major, quint64 &n) const
    {
        if (at >= m_end) return false;
        const uchar first = *at++;
        major = first >> 5;
        const uchar info = first & 0x1F;
        if (info < 24) {
            n = info;
            return true;
        }
        if (info > 27) return false; // indefinite lengths and reserved values
        const int size = 1 << (info - 24);
        if (m_end - at < size) return false;
        n = 0;
        for (int i = 0; i < size; ++i)
            n = (n << 8) | at[i];
        at += size;
        return true;
    }

    // The n bytes of a string whose head was just read.
    bool body(quint64 n, QByteArrayView &out)
    {
        if (n > quint64(left())) return false;
        out = QByteArrayView(reinterpret_cast<const char *>(m_at), qsizetype(n));
        m_at += n;
        return true;
    }

    bool string(quint8 wanted, QByteArrayView &out)
    {
        quint8 major;
        quint64 n;
        return next(major, n) && major == wanted && body(n, out);
    }

    static bool utf8(QByteArrayView bytes, QString &out)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decoder.decode(bytes);
        return !decoder.hasError();
    }

    // A simple value or float whose head (first byte, then its number n) was just read.
    static bool simple(uchar first, quint64 n, QVariant &out)
    {
        switch (first) {
        case 0xF4:
        case 0xF5:
            out = QVariant(first == 0xF5);
            return true;
        case 0xF6:
            out = QVariant();
            return true;
        case 0xF9:
            out = QVariant(double(float(std::bit_cast<qfloat16>(quint16(n)))));
            return true;
        case 0xFA:
            out = QVariant(double(std::bit_cast<float>(quint32(n))));
            return true;
        case 0xFB:
            out = QVariant(std::bit_cast<double>(n));
            return true;
        default:
            return false;
        }
    }

    const uchar *m_at;
    const uchar *m_end;
};

// Runs fn(key) for each entry of a small map with text keys; fn reads the value.
template <typename Fn> bool forEachInMap(PayloadReader &r, QString *error, Fn &&fn)
{
    quint64 entries = 0;
    if (!r.container(5, entries)) {
        if (error) *error = QStringLiteral("payload is not a map of known size");
        return false;
    }
    if (entries > quint64(MaxMapEntries)) {
        if (error) *error = QStringLiteral("map must have a known, small size");
        return false;
    }
    QStringList seen;
    for (quint64 i = 0; i < entries; ++i) {
        QString key;
        if (!r.text(key)) {
            if (error) *error = QStringLiteral("map keys must be texts");
            return false;
        }
        if (seen.contains(key)) {
            if (error) *error = QStringLiteral("duplicate key ") + key;
            return false;
        }
        seen.append(key);
        if (!fn(key)) {
            if (error && error->isEmpty()) *error = QStringLiteral("bad value for ") + key;
            return false;
        }
    }
    if (!r.atEnd()) {
        if (error) *error = QStringLiteral("data after the map");
        return false;
    }
    return true;
}

template <typename Fn> bool forEachInArray(PayloadReader &r, Fn &&fn)
{
    quint64 items = 0;
    if (!r.container(4, items)) return false;
    for (quint64 i = 0; i < items; ++i) {
        if (!fn()) return false;
    }
    return true;
}

} // namespace

Reply Reply::failure(const QString &error)
{
    Reply r;
    r.error = error;
    return r;
}

QByteArray encodeRequest(const Request &request)
{
    FrameWriter w;
    const bool withSession = !request.session.isEmpty();
    const bool withKey = !request.learnerKey.isEmpty();
    w.startMap(5 + int(withSession) + int(withKey));
    w.append(KeyServer);
    w.append(request.server);
    w.append(KeyGuid);
    w.append(request.guid);
    w.append(KeyProvider);
    w.append(request.provider);
    w.append(KeyMode);
    w.append(request.mode);
    w.append(KeyCommand);
    w.append(request.command);
    if (withSession) {
        w.append(KeySession);
        w.append(request.session);
    }
    if (withKey) {
        w.append(KeyLearnerKey);
        w.append(request.learnerKey);
    }
    return w.frame();
}

QByteArray encodeReply(const Reply &reply)
{
    FrameWriter w;
    const bool withSession = !reply.session.isEmpty();
    const bool withKey = !reply.learnerKey.isEmpty();
    w.startMap(4 + int(withSession) + int(withKey));
    w.append(KeyOk);
    w.append(reply.ok);
    w.append(KeyError);
    w.append(reply.error);
    w.append(KeyColumns);
    w.startArray(reply.columns.size());
    for (const QString &c : reply.columns)
        w.append(c);
    w.append(KeyRows);
    w.startArray(reply.rows.size());
    for (const QVariantList &row : reply.rows) {
        w.startArray(row.size());
        for (const QVariant &v : row)
            writeValue(w, v);
    }
    if (withSession) {
        w.append(KeySession);
        w.append(reply.session);
    }
    if (withKey) {
        w.append(KeyLearnerKey);
        w.append(reply.learnerKey);
    }
    return w.frame();
}

std::optional<Request> decodeRequest(QByteArrayView payload, QString *error)
{
    PayloadReader r(payload);
    Request req;
    bool hasServer = false, hasGuid = false, hasProvider = false, hasMode = false,
         hasCommand = false;
    const bool ok = forEachInMap(r, error, [&](const QString &key) {
        if (key == KeyServer) return hasServer = r.text(req.server);
        if (key == KeyGuid) return hasGuid = r.text(req.guid);
        if (key == KeyProvider) return hasProvider = r.text(req.provider);
        if (key == KeyMode) return hasMode = r.text(req.mode);
        if (key == KeyCommand) return hasCommand = r.text(req.command);
        if (key == KeySession) return r.text(req.session);
        if (key == KeyLearnerKey) return r.text(req.learnerKey);
        if (error) *error = QStringLiteral("unknown key ") + key;
        return false;
    });
    if (!ok) return std::nullopt; // forEachInMap said why
    if (!(hasServer && hasGuid && hasProvider && hasMode && hasCommand)) {
        if (error) *error = QStringLiteral("request lacks a field");
        return std::nullopt;
    }
    return req;
}

std::optional<Reply> decodeReply(QByteArrayView payload, QString *error)
{
    PayloadReader r(payload);
    Reply reply;
    bool hasOk = false, hasColumns = false, hasRows = false;
    const bool ok = forEachInMap(r, error, [&](const QString &key) {
        if (key == KeyOk) {
            QVariant v;
            if (!r.cell(v) || v.typeId() != QMetaType::Bool) return false;
            reply.ok = v.toBool();
            return hasOk = true;
        }
        if (key == KeyError) return r.text(reply.error);
        if (key == KeySession) return r.text(reply.session);
        if (key == KeyLearnerKey) return r.text(reply.learnerKey);
        if (key == KeyColumns) {
            hasColumns = true;
            return forEachInArray(r, [&] {
                QString name;
                if (!r.text(name)) return false;
                reply.columns.append(name);
                return true;
            });
        }
        if (key == KeyRows) {
            hasRows = true;
            return forEachInArray(r, [&] {
                QVariantList row;
                row.reserve(reply.columns.size());
                const bool rowOk = forEachInArray(r, [&] {
                    QVariant cell;
                    if (!r.cell(cell)) return false;
                    row.append(std::move(cell));
                    return true;
                });
                reply.rows.append(std::move(row));
                return rowOk;
            });
        }
        if (error) *error = QStringLiteral("unknown key ") + key;
        return false;
    });
    if (!ok) return std::nullopt; // forEachInMap said why
    if (!(hasOk && hasColumns && hasRows)) {
        if (error) *error = QStringLiteral("reply lacks a field");
        return std::nullopt;
    }
    for (const QVariantList &row : std::as_const(reply.rows)) {
        if (row.size() != reply.columns.size()) {
            if (error) *error = QStringLiteral("row width differs from the columns");
            return std::nullopt;
        }
    }
    return reply;
}

qsizetype FrameReader::missing() const
{
    switch (m_status) {
    case Status::Incomplete:
        return m_headerFill < HeaderSize ? HeaderSize - m_headerFill
                                         : qsizetype(m_length) - m_payload.size();
    default:
        return 0;
    }
}

qsizetype FrameReader::append(QByteArrayView bytes)
{
    qsizetype taken = 0;
    while (m_status == Status::Incomplete && taken < bytes.size()) {
        if (m_headerFill < HeaderSize) {
            const qsizetype n = qMin(HeaderSize - m_headerFill, bytes.size() - taken);
            memcpy(m_header + m_headerFill, bytes.data() + taken, size_t(n));
            m_headerFill += n;
            taken += n;
            if (m_headerFill < HeaderSize) break;
            m_length = qFromBigEndian<quint32>(m_header);
            if (m_length == 0) {
                m_status = Status::Empty;
                break;
            }
            if (m_length > quint64(qMin(m_max, MaxPayloadSize))) {
                m_status = Status::TooLarge;
                break;
            }
            continue;
        }
        const qsizetype n = qMin(qsizetype(m_length) - m_payload.size(), bytes.size() - taken);
        m_payload.append(bytes.data() + taken, n);
        taken += n;
        if (m_payload.size() == qsizetype(m_length)) m_status = Status::Complete;
    }
    return taken;
}

} // namespace Wire
