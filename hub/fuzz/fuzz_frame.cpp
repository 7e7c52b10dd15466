// The frame reader and the request and reply decoders: never crash, never allocate for a
// length that is not there, and what they accept encodes back to the same message.
#include "wire/Wire.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkPayload(QByteArrayView payload)
{
    if (const auto request = Wire::decodeRequest(payload)) {
        const QByteArray frame = Wire::encodeRequest(*request);
        const auto again = Wire::decodeRequest(QByteArrayView(frame).sliced(Wire::HeaderSize));
        if (!again || again->command != request->command || again->session != request->session ||
            again->mode != request->mode || again->provider != request->provider ||
            again->learnerKey != request->learnerKey)
            std::abort();
    }
    if (const auto reply = Wire::decodeReply(payload)) {
        const QByteArray frame = Wire::encodeReply(*reply);
        const auto again = Wire::decodeReply(QByteArrayView(frame).sliced(Wire::HeaderSize));
        if (!again || again->ok != reply->ok || again->columns != reply->columns ||
            again->rows.size() != reply->rows.size() || again->learnerKey != reply->learnerKey)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the piece size the stream arrives in.
    const qsizetype piece = qsizetype(data[0] % 16) + 1;
    const QByteArrayView stream(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    // The second byte picks the reader's payload limit, as the server sets it per procedure.
    const qsizetype limit = size > 1 && data[1] % 2 ? 64 * 1024 : Wire::MaxPayloadSize;
    Wire::FrameReader reader(limit);
    qsizetype at = 0;
    while (at < stream.size() && reader.status() == Wire::FrameReader::Status::Incomplete) {
        const qsizetype want = qMin(qMin(piece, reader.missing()), stream.size() - at);
        if (want <= 0 || reader.append(stream.sliced(at, want)) != want) std::abort();
        at += want;
    }
    if (reader.status() == Wire::FrameReader::Status::Complete) {
        if (reader.payload().size() != qsizetype(reader.declaredLength()) ||
            reader.payload().size() > limit)
            std::abort();
        checkPayload(reader.payload());
    }
    // The same bytes taken as a payload of their own.
    checkPayload(stream);
    return 0;
}
