#include "net/body_decoding.h"

#include <algorithm>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "core/path_text.h"

namespace {

enum class Coding { GZIP, DEFLATE };

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The codings in the order they were applied; false for one we cannot undo.
bool codingsOf(std::string_view encoding, std::vector<Coding>& codings) {
    while (!encoding.empty()) {
        const size_t comma = encoding.find(',');
        const std::string name = asciiLower(std::string(trimmed(encoding.substr(0, comma))));
        encoding = comma == std::string_view::npos ? std::string_view() : encoding.substr(comma + 1);
        if (name.empty() || name == "identity") continue;
        if (name == "gzip" || name == "x-gzip")
            codings.push_back(Coding::GZIP);
        else if (name == "deflate")
            codings.push_back(Coding::DEFLATE);
        else
            return false;
    }
    return true;
}

// Readers of large answers (the JSON parser of the geometry) read a few
// bytes past the end and copy a text that has no room to spare.
constexpr size_t SPARE_ROOM = 64;

// The size a gzip stream's last member gives in its trailer (modulo 2^32).
uint32_t trailerSize(const std::string& in) {
    const auto byte = [&in](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(in[i])); };
    const size_t end = in.size();
    return byte(end - 4) | byte(end - 3) << 8 | byte(end - 2) << 16 | byte(end - 1) << 24;
}

// One gzip member of `size` bytes decoded in a single call. False for
// anything else, which then takes the streaming way: several members, a
// trailer that lies, a broken stream.
bool gzipAtOnce(const std::string& in, uint32_t size, std::string& out) {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor) return false;
    std::string decoded;
    decoded.reserve(size + SPARE_ROOM);
    decoded.resize(size);
    size_t read = 0;
    size_t written = 0;
    const libdeflate_result result =
        libdeflate_gzip_decompress_ex(decompressor, in.data(), in.size(), decoded.data(), size, &read, &written);
    libdeflate_free_decompressor(decompressor);
    if (result != LIBDEFLATE_SUCCESS || read != in.size() || written != size) return false;
    out.swap(decoded);
    return true;
}

// zlib as the bytes come, stopping at the cap: gzip members one after the
// other (windowBits 31), a zlib stream (15) or raw deflate (-15). Without
// `out` the bytes are only counted.
BodyDecoding inflateStream(const std::string& in, int windowBits, int64_t maxBytes, std::string* out) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return BodyDecoding::UNREADABLE;
    constexpr size_t MAX_FEED = size_t{1} << 30;  // avail_in is 32 bits wide
    size_t fed = 0;
    std::vector<unsigned char> chunk(size_t{1} << 16);
    std::string decoded;
    int64_t total = 0;
    BodyDecoding result = BodyDecoding::UNREADABLE;
    for (;;) {
        if (stream.avail_in == 0 && fed < in.size()) {
            const size_t piece = std::min(MAX_FEED, in.size() - fed);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + fed));
            stream.avail_in = static_cast<uInt>(piece);
            fed += piece;
        }
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = chunk.size() - stream.avail_out;
        total += static_cast<int64_t>(produced);
        if (total > maxBytes) {
            result = BodyDecoding::TOO_LARGE;
            break;
        }
        if (out) decoded.append(reinterpret_cast<const char*>(chunk.data()), produced);
        if (rc == Z_STREAM_END) {
            const bool more = stream.avail_in != 0 || fed < in.size();
            if (!more) {
                result = BodyDecoding::DECODED;
                break;
            }
            // Another gzip member follows; anything after a zlib or raw stream is broken.
            if (windowBits != 31 || inflateReset(&stream) != Z_OK) break;
            continue;
        }
        // With room to write, no progress means the stream ended early or is broken.
        if (rc != Z_OK) break;
    }
    inflateEnd(&stream);
    if (result == BodyDecoding::DECODED && out) {
        decoded.reserve(decoded.size() + SPARE_ROOM);
        out->swap(decoded);
    }
    return result;
}

BodyDecoding undo(Coding coding, std::string& body, int64_t maxBytes) {
    std::string decoded;
    BodyDecoding result = BodyDecoding::UNREADABLE;
    if (coding == Coding::GZIP) {
        // At least a header (with its magic number), an empty block and the trailer.
        if (body.size() < 18 || body[0] != '\x1f' || body[1] != '\x8b') return BodyDecoding::UNREADABLE;
        // A trailer past the cap belongs to a body too large or a broken
        // one: which of the two is counted, with nothing held.
        const uint32_t size = trailerSize(body);
        if (static_cast<int64_t>(size) > maxBytes) {
            result = inflateStream(body, 31, maxBytes, nullptr);
            return result == BodyDecoding::DECODED ? BodyDecoding::UNREADABLE : result;
        }
        result = gzipAtOnce(body, size, decoded) ? BodyDecoding::DECODED : inflateStream(body, 31, maxBytes, &decoded);
    } else {
        // "deflate" is a zlib stream by the standard; some servers send it raw.
        result = inflateStream(body, 15, maxBytes, &decoded);
        if (result == BodyDecoding::UNREADABLE) result = inflateStream(body, -15, maxBytes, &decoded);
    }
    if (result == BodyDecoding::DECODED) body.swap(decoded);
    return result;
}

}  // namespace

BodyDecoding decodeBody(std::string_view encoding, std::string& body, int64_t maxBytes) {
    std::vector<Coding> codings;
    BodyDecoding result = codingsOf(encoding, codings) ? BodyDecoding::DECODED : BodyDecoding::UNREADABLE;
    // The last coding applied is the first undone.
    for (auto coding = codings.rbegin(); coding != codings.rend() && result == BodyDecoding::DECODED && !body.empty();
         ++coding)
        result = undo(*coding, body, maxBytes);
    if (result != BodyDecoding::DECODED) body.clear();
    return result;
}
