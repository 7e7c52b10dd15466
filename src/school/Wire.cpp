#include "Wire.h"

#include <QCborStreamReader>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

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
    case QMetaType::QString:
        w.append(QStringView(*static_cast<const QString *>(v.constData())));
        break;
    default:
        w.append(QStringView(v.toString()));
        break;
    }
}

// Reads the bytes of the string item the reader stands on, all chunks, and moves past it.
bool readChunks(QCborStreamReader &r, qsizetype payloadSize, QByteArray &out)
{
    out.resize(0);
    for (;;) {
        const qsizetype n = r.currentStringChunkSize();
        // A declared length beyond what is left is a lie; never allocate for it.
        if (n < 0 || n > payloadSize - r.currentOffset()) return false;
        const qsizetype at = out.size();
        out.resize(at + n);
        const auto res = r.readStringChunk(out.data() + at, n);
        if (res.status == QCborStreamReader::Error) return false;
        if (res.status == QCborStreamReader::EndOfString) {
            out.resize(at);
            return true;
        }
        out.resize(at + res.data);
    }
}

// Reads one text item; false unless the reader stands on a complete text string of valid
// UTF-8.
bool readText(QCborStreamReader &r, qsizetype payloadSize, QString &out)
{
    thread_local QByteArray bytes; // reused: one allocation less per text
    if (!r.isString() || !readChunks(r, payloadSize, bytes)) return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(bytes);
    return !utf8.hasError();
}

bool readBytes(QCborStreamReader &r, qsizetype payloadSize, QByteArray &out)
{
    return r.isByteArray() && readChunks(r, payloadSize, out);
}

// One scalar cell of a result row.
bool readCell(QCborStreamReader &r, qsizetype payloadSize, QVariant &out)
{
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger: {
        const quint64 u = r.toUnsignedInteger();
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max())) return false;
        out = QVariant(static_cast<qlonglong>(u));
        return r.next();
    }
    case QCborStreamReader::NegativeInteger: {
        // The item holds -1 - magnitude; toNegativeInteger() gives magnitude + 1 (wrapping).
        const quint64 magnitude = quint64(r.toNegativeInteger()) - 1;
        if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max())) return false;
        out = QVariant(static_cast<qlonglong>(-1 - static_cast<qint64>(magnitude)));
        return r.next();
    }
    case QCborStreamReader::Float16:
    case QCborStreamReader::Float:
    case QCborStreamReader::Double:
        out = QVariant(r.isDouble()  ? r.toDouble()
                       : r.isFloat() ? double(r.toFloat())
                                     : double(float(r.toFloat16())));
        return r.next();
    case QCborStreamReader::SimpleType:
        if (r.isNull()) {
            out = QVariant();
            return r.next();
        }
        if (r.isBool()) {
            out = QVariant(r.toBool());
            return r.next();
        }
        return false;
    case QCborStreamReader::String: {
        QString s;
        if (!readText(r, payloadSize, s)) return false;
        out = QVariant(s);
        return true;
    }
    case QCborStreamReader::ByteArray: {
        QByteArray b;
        if (!readBytes(r, payloadSize, b)) return false;
        out = QVariant(b);
        return true;
    }
    default:
        return false;
    }
}

template <typename Fn> bool forEachInArray(QCborStreamReader &r, Fn &&fn)
{
    if (!r.isArray() || !r.enterContainer()) return false;
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        if (!fn()) return false;
    }
    return r.lastError() == QCborError::NoError && r.leaveContainer();
}

// Runs fn(key) for each entry of a definite, small map with text keys; fn reads the value.
template <typename Fn>
bool forEachInMap(QCborStreamReader &r, qsizetype payloadSize, QString *error, Fn &&fn)
{
    if (!r.isMap()) {
        if (error) *error = QStringLiteral("payload is not a map");
        return false;
    }
    if (!r.isLengthKnown() || r.length() > quint64(MaxMapEntries)) {
        if (error) *error = QStringLiteral("map must have a known, small size");
        return false;
    }
    if (!r.enterContainer()) return false;
    QStringList seen;
    while (r.lastError() == QCborError::NoError && r.hasNext()) {
        QString key;
        if (!readText(r, payloadSize, key)) {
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
    return r.lastError() == QCborError::NoError && r.leaveContainer();
}

template <typename T>
std::optional<T> finish(QCborStreamReader &r, QByteArrayView payload, bool ok, QString *error,
                        T &&value)
{
    if (ok && r.lastError() == QCborError::NoError && r.currentOffset() != payload.size()) {
        if (error) *error = QStringLiteral("data after the map");
        return std::nullopt;
    }
    if (!ok || r.lastError() != QCborError::NoError) {
        if (error && (error->isEmpty() || r.lastError() != QCborError::NoError))
            *error = r.lastError() != QCborError::NoError ? r.lastError().toString()
                                                          : QStringLiteral("malformed message");
        return std::nullopt;
    }
    return std::move(value);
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
        w.append(QStringView(c));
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
    QCborStreamReader r(payload.data(), payload.size());
    Request req;
    bool hasServer = false, hasGuid = false, hasProvider = false, hasMode = false,
         hasCommand = false;
    const bool ok = forEachInMap(r, payload.size(), error, [&](const QString &key) {
        if (key == KeyServer) return hasServer = readText(r, payload.size(), req.server);
        if (key == KeyGuid) return hasGuid = readText(r, payload.size(), req.guid);
        if (key == KeyProvider) return hasProvider = readText(r, payload.size(), req.provider);
        if (key == KeyMode) return hasMode = readText(r, payload.size(), req.mode);
        if (key == KeyCommand) return hasCommand = readText(r, payload.size(), req.command);
        if (key == KeySession) return readText(r, payload.size(), req.session);
        if (key == KeyLearnerKey) return readText(r, payload.size(), req.learnerKey);
        if (error) *error = QStringLiteral("unknown key ") + key;
        return false;
    });
    if (ok && !(hasServer && hasGuid && hasProvider && hasMode && hasCommand)) {
        if (error) *error = QStringLiteral("request lacks a field");
        return std::nullopt;
    }
    return finish(r, payload, ok, error, std::move(req));
}

std::optional<Reply> decodeReply(QByteArrayView payload, QString *error)
{
    QCborStreamReader r(payload.data(), payload.size());
    Reply reply;
    bool hasOk = false, hasColumns = false, hasRows = false;
    const bool ok = forEachInMap(r, payload.size(), error, [&](const QString &key) {
        if (key == KeyOk) {
            if (!r.isBool()) return false;
            reply.ok = r.toBool();
            hasOk = true;
            return r.next();
        }
        if (key == KeyError) return readText(r, payload.size(), reply.error);
        if (key == KeySession) return readText(r, payload.size(), reply.session);
        if (key == KeyLearnerKey) return readText(r, payload.size(), reply.learnerKey);
        if (key == KeyColumns) {
            hasColumns = true;
            return forEachInArray(r, [&] {
                QString name;
                if (!readText(r, payload.size(), name)) return false;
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
                    if (!readCell(r, payload.size(), cell)) return false;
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
    if (ok && !(hasOk && hasColumns && hasRows)) {
        if (error) *error = QStringLiteral("reply lacks a field");
        return std::nullopt;
    }
    if (ok) {
        for (const QVariantList &row : std::as_const(reply.rows)) {
            if (row.size() != reply.columns.size()) {
                if (error) *error = QStringLiteral("row width differs from the columns");
                return std::nullopt;
            }
        }
    }
    return finish(r, payload, ok, error, std::move(reply));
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
