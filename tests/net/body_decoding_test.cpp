// Decoding of a whole answer body by its Content-Encoding.
#include "net/body_decoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

constexpr int GZIP_BITS = 31;
constexpr int ZLIB_BITS = 15;
constexpr int RAW_BITS = -15;

std::string compressed(const std::string& text, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Text that compresses, yet spans many of the decoder's chunks.
std::string sampleText(size_t size) {
    std::string text;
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
    badCrc[badCrc.size() - 6] ^= 0x55;
    std::string shortTrailer = gzip;  // claims one byte less than it holds
    shortTrailer[shortTrailer.size() - 4] = static_cast<char>(shortTrailer[shortTrailer.size() - 4] - 1);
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
        EXPECT_EQ(decodeBody(c.encoding, body, c.cap), c.result);
        EXPECT_TRUE(body == c.expected) << body.size() << " bytes";
    }
}
