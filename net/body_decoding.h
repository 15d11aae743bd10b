#pragma once
// Content decoding of answer bodies, for both HTTP back ends. A hostile body
// must not cost more memory than its cap however it is made: the cap is
// counted on decoded bytes as they come out, and a gzip trailer (which anyone
// can write, and which only holds the size modulo 2^32) never decides how
// much is held.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varonel {

enum class BodyDecoding { DECODED, TOO_LARGE, UNREADABLE };

// Readers of large answers (the JSON parser of the geometry) read a few
// bytes past the end and copy a text that has no room to spare.
inline constexpr size_t BODY_SPARE_ROOM = 64;

// Takes decoded bytes as they come; false stops the decoding.
using DecodedSink = std::function<bool(const char* data, size_t size)>;

struct DecodingStage;

// Undoes a Content-Encoding ("gzip" or "x-gzip", "deflate" as zlib or raw, a
// list of them applied in order; nothing for none or "identity") as the
// bytes arrive, handing the decoded bytes on and holding none of them.
struct BodyDecoder {
    BodyDecoder(std::string_view encoding, int64_t maxBytes, DecodedSink out);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // Feeds the next bytes as sent; false once the body is too large, broken,
    // or the sink refused (result() says which; a refusal leaves it DECODED).
    bool feed(const char* data, size_t size);
    // After the last bytes: DECODED only when every coding's stream ended.
    BodyDecoding finish();
    BodyDecoding result() const { return state; }
    bool sinkRefused() const { return refused; }

private:
    bool emit(size_t stage, const char* data, size_t size);
    bool inflateStage(size_t stage, const char* data, size_t size);
    bool broken();

    std::vector<std::unique_ptr<DecodingStage>> stages;  // the last coding applied first
    DecodedSink sink;
    int64_t maxBytes = 0;
    int64_t decoded = 0;
    BodyDecoding state = BodyDecoding::DECODED;
    bool refused = false;
};

// Decodes a whole body, sent with the Content-Encoding `encoding`, in place.
// TOO_LARGE when the decoded body would pass `maxBytes`, UNREADABLE for a
// broken stream (a trailer that lies included) or an unknown coding; `body`
// is then empty. The decoded body has room to spare behind it for readers
// that read a few bytes past the end.
BodyDecoding decodeBody(std::string_view encoding, std::string& body, int64_t maxBytes);

}  // namespace varonel
