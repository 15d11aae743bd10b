#include "net/body_decoding.h"

#include <algorithm>

#include <libdeflate.h>
#include <zlib.h>

#include "core/path_text.h"

namespace varonel {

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

// Deflate never makes more than about 1032 bytes of one: a gzip trailer that
// says more than that of its body lies.
constexpr int64_t MAX_DEFLATE_RATIO = 1032;

constexpr size_t OUTPUT_CHUNK = size_t{1} << 16;
constexpr size_t MAX_FEED = size_t{1} << 30;  // avail_in is 32 bits wide

// The size a gzip body's trailer claims, when it is one a body of this size
// could honestly decode to; 0 otherwise.
int64_t plausibleTrailerSize(const std::string& in, int64_t maxBytes) {
    if (in.size() < 18) return 0;
    const auto byte = [&in](size_t i) { return static_cast<int64_t>(static_cast<unsigned char>(in[i])); };
    const size_t end = in.size();
    const int64_t size = byte(end - 4) | byte(end - 3) << 8 | byte(end - 2) << 16 | byte(end - 1) << 24;
    if (size > maxBytes || size > static_cast<int64_t>(in.size()) * MAX_DEFLATE_RATIO) return 0;
    return size;
}

// One gzip member of the size its trailer claims, decoded in a single call
// (several times faster than zlib). Anything else (several members, a
// trailer that lies, a broken stream) is left to the stream decoder.
bool gzipAtOnce(const std::string& in, int64_t maxBytes, std::string& out) {
    const int64_t size = plausibleTrailerSize(in, maxBytes);
    if (size == 0) return false;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor) return false;
    std::string decoded;
    decoded.reserve(static_cast<size_t>(size) + BODY_SPARE_ROOM);
    decoded.resize(static_cast<size_t>(size));
    size_t read = 0;
    size_t written = 0;
    const libdeflate_result result = libdeflate_gzip_decompress_ex(decompressor, in.data(), in.size(), decoded.data(),
                                                                   decoded.size(), &read, &written);
    libdeflate_free_decompressor(decompressor);
    if (result != LIBDEFLATE_SUCCESS || read != in.size() || written != decoded.size()) return false;
    out.swap(decoded);
    return true;
}

}  // namespace

// One coding's zlib stream: gzip members one after the other (windowBits
// 31), or "deflate", which is a zlib stream by the standard and raw deflate
// from some servers (told apart by the zlib header).
struct DecodingStage {
    Coding coding = Coding::GZIP;
    z_stream stream{};
    bool started = false;
    bool ended = false;  // the stream (a gzip body: its last member so far) ended
    std::string head;    // "deflate": its first bytes, until the kind is known
    std::vector<unsigned char> out = std::vector<unsigned char>(OUTPUT_CHUNK);

    ~DecodingStage() {
        if (started) inflateEnd(&stream);
    }

    // `first` holds at least the stream's first two bytes for "deflate".
    bool start(std::string_view first) {
        int windowBits = 31;
        if (coding == Coding::DEFLATE) {
            const unsigned cmf = static_cast<unsigned char>(first[0]);
            const unsigned flg = static_cast<unsigned char>(first[1]);
            const bool zlibHeader = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
            windowBits = zlibHeader ? 15 : -15;
        }
        started = inflateInit2(&stream, windowBits) == Z_OK;
        return started;
    }
};

BodyDecoder::BodyDecoder(std::string_view encoding, int64_t cap, DecodedSink out) : sink(std::move(out)), maxBytes(cap) {
    std::vector<Coding> codings;
    if (!codingsOf(encoding, codings)) {
        state = BodyDecoding::UNREADABLE;
        return;
    }
    // The last coding applied is the first undone.
    for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
        stages.push_back(std::make_unique<DecodingStage>());
        stages.back()->coding = *coding;
    }
}

BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::feed(const char* data, size_t size) {
    if (state != BodyDecoding::DECODED || refused) return false;
    return emit(0, data, size);
}

// Hands `size` bytes to stage `index` (past the last stage: to the sink).
bool BodyDecoder::emit(size_t index, const char* data, size_t size) {
    if (size == 0) return true;
    if (index == stages.size()) {
        decoded += static_cast<int64_t>(size);
        if (decoded > maxBytes) {
            state = BodyDecoding::TOO_LARGE;
            return false;
        }
        if (!sink(data, size)) {
            refused = true;
            return false;
        }
        return true;
    }
    DecodingStage& stage = *stages[index];
    if (stage.started) return inflateStage(index, data, size);
    // "deflate" waits for its first two bytes, which tell zlib from raw.
    if (stage.coding == Coding::DEFLATE && (!stage.head.empty() || size < 2)) {
        stage.head.append(data, size);
        if (stage.head.size() < 2) return true;
        if (!stage.start(stage.head)) return broken();
        const std::string held = std::move(stage.head);
        return inflateStage(index, held.data(), held.size());
    }
    if (!stage.start(std::string_view(data, size))) return broken();
    return inflateStage(index, data, size);
}

bool BodyDecoder::broken() {
    state = BodyDecoding::UNREADABLE;
    return false;
}

bool BodyDecoder::inflateStage(size_t index, const char* data, size_t size) {
    DecodingStage& stage = *stages[index];
    z_stream& stream = stage.stream;
    while (size > 0) {
        const size_t piece = std::min(size, MAX_FEED);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream.avail_in = static_cast<uInt>(piece);
        data += piece;
        size -= piece;
        while (stream.avail_in > 0) {
            if (stage.ended) {
                // Another gzip member may follow; anything after a zlib or raw stream is broken.
                if (stage.coding != Coding::GZIP || inflateReset(&stream) != Z_OK) return broken();
                stage.ended = false;
            }
            stream.next_out = stage.out.data();
            stream.avail_out = static_cast<uInt>(stage.out.size());
            const int rc = inflate(&stream, Z_NO_FLUSH);
            const size_t produced = stage.out.size() - stream.avail_out;
            if (!emit(index + 1, reinterpret_cast<const char*>(stage.out.data()), produced)) return false;
            if (rc == Z_STREAM_END) {
                stage.ended = true;
                continue;
            }
            // With room to write, no progress means the stream is broken.
            if (rc != Z_OK) return broken();
        }
    }
    return true;
}

BodyDecoding BodyDecoder::finish() {
    if (state != BodyDecoding::DECODED) return state;
    for (const auto& stage : stages) {
        // A stage that never began had no bytes at all: an empty body is whole.
        if ((stage->started && !stage->ended) || !stage->head.empty()) state = BodyDecoding::UNREADABLE;
    }
    return state;
}

BodyDecoding decodeBody(std::string_view encoding, std::string& body, int64_t maxBytes) {
    std::vector<Coding> codings;
    if (!codingsOf(encoding, codings)) {
        body.clear();
        return BodyDecoding::UNREADABLE;
    }
    if (codings.empty() || body.empty()) return BodyDecoding::DECODED;
    std::string decoded;
    if (codings.size() == 1 && codings[0] == Coding::GZIP && gzipAtOnce(body, maxBytes, decoded)) {
        body.swap(decoded);
        return BodyDecoding::DECODED;
    }
    // Room for what the trailer claims when a body this size could hold it,
    // else for the most a body this size can decode to within the cap:
    // reserved, not touched, so a lie costs no memory, and an honest body is
    // not copied while it grows.
    const int64_t claimed = codings.back() == Coding::GZIP ? plausibleTrailerSize(body, maxBytes) : 0;
    const int64_t most = std::min(maxBytes, static_cast<int64_t>(body.size()) * MAX_DEFLATE_RATIO);
    decoded.reserve(static_cast<size_t>(claimed > 0 ? claimed : most) + BODY_SPARE_ROOM);
    BodyDecoder decoder(encoding, maxBytes, [&decoded](const char* data, size_t size) {
        decoded.append(data, size);
        return true;
    });
    decoder.feed(body.data(), body.size());
    const BodyDecoding result = decoder.finish();
    if (result == BodyDecoding::DECODED) {
        decoded.reserve(decoded.size() + BODY_SPARE_ROOM);
        body.swap(decoded);
    } else {
        body.clear();
    }
    return result;
}

}  // namespace varonel
