#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The messages between the trainer and wendrilhub. A frame is a 4-byte big-endian payload
// length followed by the payload, one CBOR map. A connection carries one request and one reply.
namespace Wire {

inline constexpr qsizetype HeaderSize = 4;
inline constexpr qsizetype MaxPayloadSize = 16 * 1024 * 1024;

inline const QString ServerName = QStringLiteral("Wendrilhub.rdmServer");
inline const QString DefaultServerGUID = QStringLiteral("{6F1C2A3E-8B54-4D7A-9E21-3C5B7A9D0F42}");
inline const QString ModeOpen = QStringLiteral("open");
inline const QString ModeExecute = QStringLiteral("execute");

// Error texts the client tells apart.
inline const QString LearnerKeyRefused = QStringLiteral("learner key refused");
inline const QString ServerBusy = QStringLiteral("server busy");
// The server's database failed a statement, or cannot be reached at the moment.
inline const QString StoreFailure = QStringLiteral("store failure");
inline const QString StoreUnavailable = QStringLiteral("store unavailable");
// A grade names a school the server does not have (removed, or renamed there).
inline const QString UnknownSchool = QStringLiteral("unknown school");

struct Request
{
    QString server;     // "Wendrilhub.rdmServer"
    QString guid;       // must match the server's
    QString provider;   // "dspClient1" .. "dspClient3"
    QString mode;       // ModeOpen or ModeExecute
    QString command;    // "exec proc_... params"
    QString session;    // empty when the client has none
    QString learnerKey; // the key of the identity number in a profile or grade call, if any
};

struct Reply
{
    bool ok = false;
    QString error;
    QStringList columns;
    QList<QVariantList> rows; // values: null, qint64, double, bool, QString, QByteArray
    QString session;          // a new session token (school login only)
    QString learnerKey;       // a key just issued for the call's identity number

    static Reply failure(const QString &error);
};

// Whole frames, header included.
QByteArray encodeRequest(const Request &request);
QByteArray encodeReply(const Reply &reply);

// Payloads (without header). Strict: exactly one map of the expected keys and types, valid
// UTF-8, nothing after it. On failure the reason goes to error.
std::optional<Request> decodeRequest(QByteArrayView payload, QString *error = nullptr);
std::optional<Reply> decodeReply(QByteArrayView payload, QString *error = nullptr);

// Collects one frame from a byte stream. Feed it at most missing() bytes at a time.
class FrameReader
{
public:
    enum class Status
    {
        Incomplete,
        Complete,
        TooLarge,
        Empty
    };

    // Frames whose payload exceeds maxPayload are refused from their header on.
    explicit FrameReader(qsizetype maxPayload = MaxPayloadSize) : m_max(maxPayload) {}

    // Takes up to missing() bytes and returns how many it took.
    qsizetype append(QByteArrayView bytes);
    Status status() const { return m_status; }
    bool failed() const { return m_status == Status::TooLarge || m_status == Status::Empty; }
    // Bytes still wanted: the rest of the header, then the rest of the payload.
    qsizetype missing() const;
    const QByteArray &payload() const { return m_payload; }
    quint32 declaredLength() const { return m_length; }

private:
    qsizetype m_max;
    char m_header[HeaderSize] = {};
    qsizetype m_headerFill = 0;
    quint32 m_length = 0;
    QByteArray m_payload;
    Status m_status = Status::Incomplete;
};

} // namespace Wire
