// Answers no honest server gives, for the client's limits: a small gzip body
// that expands far ("bomb", of zero bytes or of `fill`), a tiny gzip body
// whose trailer claims `bytes` ("lying-gzip"), a body that never ends
// ("flood"), one byte at a time ("drip"), and redirects ("redirect", to
// `location`).
#include <zlib.h>

#include <chrono>
#include <memory>
#include <thread>

#include <httplib.h>

#include "tools/devserver/devserver.h"

namespace varonel {

namespace {

constexpr size_t PIECE = 64 * 1024;
// A type the server library leaves alone: it would gzip a JSON type once
// more on its own, holding everything back until the end.
constexpr const char* RAW_TYPE = "application/octet-stream";

// A gzip stream of `bytes` bytes of `fill`, made as it is sent: a few
// megabytes on the wire for every gigabyte it expands to. Each piece is
// flushed, so the client starts expanding at once.
void provideBomb(int64_t bytes, char fill, httplib::Response& response) {
    auto zs = std::shared_ptr<z_stream>(new z_stream{}, [](z_stream* s) {
        deflateEnd(s);
        delete s;
    });
    deflateInit2(zs.get(), Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    auto left = std::make_shared<int64_t>(bytes);
    response.set_header("Content-Encoding", "gzip");
    auto filled = std::make_shared<const std::string>(1 << 20, fill);
    response.set_chunked_content_provider(RAW_TYPE, [zs, left, filled](size_t, httplib::DataSink& sink) {
        const std::string& zeros = *filled;
        std::string out(PIECE, '\0');
        const size_t in = static_cast<size_t>(std::min<int64_t>(*left, static_cast<int64_t>(zeros.size())));
        *left -= static_cast<int64_t>(in);
        const int flush = *left == 0 ? Z_FINISH : Z_SYNC_FLUSH;
        zs->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs->avail_in = static_cast<uInt>(in);
        int rc = Z_OK;
        do {
            zs->next_out = reinterpret_cast<Bytef*>(out.data());
            zs->avail_out = static_cast<uInt>(out.size());
            rc = deflate(zs.get(), flush);
            const size_t made = out.size() - zs->avail_out;
            if (made > 0 && !sink.write(out.data(), made)) return false;
        } while (zs->avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (flush == Z_FINISH) sink.done();
        return true;
    });
}

// A gzip body of a few bytes whose trailer says it holds `bytes` bytes
// (modulo 2^32, as the trailer has four bytes).
void provideLyingGzip(int64_t bytes, httplib::Response& response) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string out(64, '\0');
    const std::string text = "{}";
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    for (int i = 0; i < 4; ++i) out[out.size() - 4 + i] = static_cast<char>((bytes >> (8 * i)) & 0xFF);
    response.set_header("Content-Encoding", "gzip");
    response.set_content(out, RAW_TYPE);
}

// `bytes` bytes of blanks as fast as the line takes them; without
// end when `bytes` is below 0.
void provideFlood(int64_t bytes, httplib::Response& response) {
    auto left = std::make_shared<int64_t>(bytes);
    response.set_chunked_content_provider(RAW_TYPE, [left](size_t, httplib::DataSink& sink) {
        static const std::string piece(PIECE, ' ');
        size_t size = piece.size();
        if (*left >= 0) size = static_cast<size_t>(std::min<int64_t>(*left, static_cast<int64_t>(size)));
        if (size > 0 && !sink.write(piece.data(), size)) return false;
        if (*left >= 0) *left -= static_cast<int64_t>(size);
        if (*left == 0) sink.done();
        return true;
    });
}

// The answer's body one byte every `ms`.
void provideDrip(const std::string& body, const std::string& type, int ms, httplib::Response& response) {
    auto shared = std::make_shared<std::string>(body);
    response.set_content_provider(body.size(), type, [shared, ms](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return sink.write(shared->data() + offset, 1);
    });
}

}  // namespace

bool deliverHostile(const Answer& answer, const Fault& fault, httplib::Response& response) {
    const std::string& mode = fault.mode;
    if (mode == "redirect") {
        response.status = fault.status >= 300 && fault.status <= 399 ? fault.status : 302;
        response.set_header("Location", fault.location);
        return true;
    }
    if (mode == "bomb") {
        response.status = 200;
        provideBomb(fault.bytes > 0 ? fault.bytes : (1LL << 30), fault.fill, response);
        return true;
    }
    if (mode == "lying-gzip") {
        response.status = 200;
        provideLyingGzip(fault.bytes > 0 ? fault.bytes : (500LL << 20), response);
        return true;
    }
    if (mode == "flood") {
        response.status = 200;
        provideFlood(fault.bytes, response);
        return true;
    }
    if (mode == "drip" && answer.status == 200 && !answer.body.empty()) {
        response.status = 200;
        provideDrip(answer.body, answer.contentType, fault.ms, response);
        return true;
    }
    return false;
}

}  // namespace varonel
