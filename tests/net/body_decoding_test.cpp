// Decoding of an answer body by its Content-Encoding, whole or as it arrives.
#include "net/body_decoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The largest single allocation while `watching` is set: how much memory a
// body made the decoder ask for, whatever it then touched.
std::atomic<bool> watching{false};
// Atomic because the replaced operator new can run on any thread while the decoder works.
std::atomic<size_t> largestAllocation{0};

}  // namespace

// The library's own operator delete frees what malloc gave.
void* operator new(size_t size) {
    // Records the largest request only while watching is set. A zero-size request asks malloc for
    // one byte so the result is a distinct usable pointer.
    if (watching && size > largestAllocation) largestAllocation = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

namespace varonel {

namespace {

// zlib windowBits: 15 + 16 = 31 selects the gzip wrapper, 15 the zlib wrapper, and -15 raw deflate
// with no wrapper.
constexpr int GZIP_BITS = 31;
constexpr int ZLIB_BITS = 15;
constexpr int RAW_BITS = -15;

std::string compressed(const std::string& text, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound sizes the output for the worst case, so a single deflate with Z_FINISH must
    // reach Z_STREAM_END.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Trims the worst-case buffer to the bytes actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Text that compresses, yet spans many of the decoder's chunks.
std::string sampleText(size_t size) {
    std::string text;
    // i * 7919 % 100003 varies the numbers so the text stays compressible but not trivial. Each
    // piece looks like {"lat":7919}, and resize cuts the text to exactly size bytes.
    for (size_t i = 0; text.size() < size; ++i) text += "{\"lat\":" + std::to_string(i * 7919 % 100003) + "},";
    text.resize(size);
    return text;
}

}  // namespace

TEST(BodyDecoding, UndoesEachCodingAndRefusesBrokenOrOversizedBodies) {
    const std::string text = sampleText(300000);
    const std::string gzip = compressed(text, GZIP_BITS);
    const std::string half = text.substr(0, text.size() / 2);
    const std::string rest = text.substr(text.size() / 2);
    std::string badCrc = gzip;
    // A gzip member ends with a 4-byte CRC32 and a 4-byte length, both little-endian. size-6 lies
    // inside the CRC, so the checksum no longer matches.
    badCrc[badCrc.size() - 6] ^= 0x55;
    std::string shortTrailer = gzip;  // claims one byte less than it holds
    // size-4 is the lowest byte of the length field, so the trailer now claims 299999 bytes for
    // the 300000 decoded.
    shortTrailer[shortTrailer.size() - 4] = static_cast<char>(shortTrailer[shortTrailer.size() - 4] - 1);
    // 2 << 20 = 2 MiB of zeros, twice the 1 MiB cap, but compressing to very little.
    const std::string zeros(2 << 20, '\0');
    const int64_t CAP = 1 << 20;

    struct Case {
        const char* what;
        std::string encoding;
        std::string body;
        int64_t cap;
        BodyDecoding result;
        std::string expected;
    };
    const Case cases[] = {
        {"no coding", "", text, CAP, BodyDecoding::DECODED, text},
        {"identity", " identity ", text, CAP, BodyDecoding::DECODED, text},
        {"gzip", "gzip", gzip, CAP, BodyDecoding::DECODED, text},
        {"x-gzip, any case", " X-GZip\r\n", gzip, CAP, BodyDecoding::DECODED, text},
        {"two gzip members", "gzip", compressed(half, GZIP_BITS) + compressed(rest, GZIP_BITS), CAP,
         BodyDecoding::DECODED, text},
        {"deflate as zlib", "deflate", compressed(text, ZLIB_BITS), CAP, BodyDecoding::DECODED, text},
        {"deflate raw", "deflate", compressed(text, RAW_BITS), CAP, BodyDecoding::DECODED, text},
        {"deflate, then gzip", "deflate, gzip", compressed(compressed(text, ZLIB_BITS), GZIP_BITS), CAP,
         BodyDecoding::DECODED, text},
        {"empty body", "gzip", "", CAP, BodyDecoding::DECODED, ""},
        {"exactly the cap", "gzip", gzip, static_cast<int64_t>(text.size()), BodyDecoding::DECODED, text},
        {"unknown coding", "br", gzip, CAP, BodyDecoding::UNREADABLE, ""},
        {"not gzip at all", "gzip", text, CAP, BodyDecoding::UNREADABLE, ""},
        {"cut short", "gzip", gzip.substr(0, gzip.size() - 10), CAP, BodyDecoding::UNREADABLE, ""},
        {"wrong checksum", "gzip", badCrc, CAP, BodyDecoding::UNREADABLE, ""},
        {"trailer that lies", "gzip", shortTrailer, CAP, BodyDecoding::UNREADABLE, ""},
        {"bytes after a zlib stream", "deflate", compressed(text, ZLIB_BITS) + "x", CAP, BodyDecoding::UNREADABLE,
         ""},
        {"one byte past the cap", "gzip", gzip, static_cast<int64_t>(text.size()) - 1, BodyDecoding::TOO_LARGE, ""},
        {"gzip bomb", "gzip", compressed(zeros, GZIP_BITS), CAP, BodyDecoding::TOO_LARGE, ""},
        {"zlib bomb", "deflate", compressed(zeros, ZLIB_BITS), CAP, BodyDecoding::TOO_LARGE, ""},
        {"members past the cap, the last one small", "gzip",
         compressed(zeros, GZIP_BITS) + compressed("tail", GZIP_BITS), CAP, BodyDecoding::TOO_LARGE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = c.body;
        // decodeBody replaces body in place; every failing case expects it left empty.
        EXPECT_EQ(decodeBody(c.encoding, body, c.cap), c.result);
        EXPECT_TRUE(body == c.expected) << body.size() << " bytes";

        // As it arrives: the same bytes in pieces of any size give the same.
        for (size_t piece : {size_t{1}, size_t{7}, size_t{16384}}) {
            // Byte-by-byte feeding is skipped for bodies over 100000 bytes, such as the
            // 300000-byte plain cases, to keep the run short.
            if (piece == 1 && c.body.size() > 100000) continue;  // byte by byte only for the short ones
            std::string decoded;
            BodyDecoder decoder(c.encoding, c.cap, [&decoded](const char* data, size_t size) {
                decoded.append(data, size);
                return true;
            });
            // Stops feeding as soon as feed returns false. finish then reports the same result the
            // whole-body call gave.
            for (size_t at = 0; at < c.body.size() && decoder.feed(c.body.data() + at, std::min(piece, c.body.size() - at));)
                at += piece;
            EXPECT_EQ(decoder.finish(), c.result) << "in pieces of " << piece;
            // Output is compared only on success, since a failing stream may already have
            // delivered part of its output.
            if (c.result == BodyDecoding::DECODED) {
                EXPECT_TRUE(decoded == c.expected) << "in pieces of " << piece;
            }
        }
    }
}

TEST(BodyDecoding, AGzipTrailerNeverDecidesHowMuchMemoryIsTaken) {
    // 20-odd bytes of gzip whose four-byte trailer claims 500 MiB, under a cap
    // that would allow it, and a real bomb whose trailer tells the truth.
    std::string lying = compressed("{}", GZIP_BITS);
    const uint32_t claim = 500u << 20;
    // Writes 500 << 20 little-endian into the last four bytes, the gzip length field, leaving the
    // data and CRC intact.
    for (int i = 0; i < 4; ++i) lying[lying.size() - 4 + i] = static_cast<char>((claim >> (8 * i)) & 0xFF);
    // 64 MiB of spaces against a 32 MiB cap.
    const std::string bomb = compressed(std::string(64 << 20, ' '), GZIP_BITS);
    struct Case {
        const char* what;
        std::string body;
        BodyDecoding result;
        size_t mostAllocated;
    };
    const Case cases[] = {
        {"a trailer that lies", lying, BodyDecoding::UNREADABLE, 1 << 20},
        {"a bomb past the cap", bomb, BodyDecoding::TOO_LARGE, 48 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = c.body;
        largestAllocation = 0;
        watching = true;
        // Picks the cap by comparing the what pointers. The lying trailer gets 1 GiB, which would
        // allow its claim, and the bomb gets 32 MiB.
        const BodyDecoding result = decodeBody("gzip", body, c.what == cases[0].what ? 1LL << 30 : 32LL << 20);
        watching = false;
        EXPECT_EQ(result, c.result);
        // The lying case must stay under 1 MiB and the bomb under 48 MiB, so buffers must follow
        // the output seen, not the trailer's claim.
        EXPECT_LT(largestAllocation.load(), c.mostAllocated);
    }
}

}  // namespace varonel
