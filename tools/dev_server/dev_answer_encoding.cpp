#include "dev_answer_encoding.h"

#include <zlib.h>

#include <memory>

namespace {

// Small answers gain nothing from compression.
constexpr qsizetype kCompressedFrom = 1024;
constexpr qint64 kSentPiece = 256 * 1024;

} // namespace

// The fastest level: the largest pull answer then compresses in a small share of the time it
// takes to build and send, for an answer barely larger than at the default level.
const int DevAnswerEncoding::kLevel = Z_BEST_SPEED;

bool DevAnswerEncoding::acceptsGzip(const QByteArray& acceptEncoding)
{
    for (const QByteArray& coding : acceptEncoding.split(',')) {
        const QList<QByteArray> parts = coding.split(';');
        if (parts.first().trimmed().toLower() != "gzip")
            continue;
        const QByteArray quality = parts.size() > 1 ? parts.at(1).trimmed() : QByteArray();
        return !quality.startsWith("q=") || quality.mid(2).toDouble() > 0;
    }
    return false;
}

std::optional<QByteArray> DevAnswerEncoding::gzipped(const QByteArray& bytes, int level)
{
    z_stream stream{};
    // 16 above the window bits asks zlib for a gzip header and trailer.
    if (deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    packed.truncate(static_cast<qsizetype>(written));
    return packed;
}

LocalTestServer::Answer DevAnswerEncoding::encoded(const LocalTestServer::Request& request, LocalTestServer::Answer answer)
{
    if (answer.body.size() < kCompressedFrom || answer.piece || answer.contentType != "application/json")
        return answer;
    // Sent as pieces, the answer is not compressed again by the library.
    auto sent = std::make_shared<QByteArray>(std::move(answer.body));
    answer.body = QByteArray();
    answer.headers.append({QByteArrayLiteral("Vary"), QByteArrayLiteral("Accept-Encoding")});
    if (acceptsGzip(request.header("Accept-Encoding")))
        if (std::optional<QByteArray> packed = gzipped(*sent)) {
            *sent = std::move(*packed);
            answer.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("gzip")});
        }
    answer.streamedLength = sent->size();
    answer.piece = [sent = std::shared_ptr<const QByteArray>(std::move(sent))](qint64 offset) {
        return sent->mid(offset, kSentPiece);
    };
    return answer;
}
