// Misbehaviour on request: faults.json in the data folder names, per request
// path, how the next answers go wrong. It is read again on every request.
//
//   { "/api/version": { "mode": "status", "status": 500, "times": 1 } }
//
// Modes: "status" (answer `status`), "garbage" (200 with a body that is not
// JSON), "garbage-head" (no HTTP answer at all, only bytes), "stall" (wait
// `ms` before answering), "stall-body" (half the body, wait `ms`, the rest),
// "trickle" (the body in `chunks` pieces, `ms` apart), "cut" (half the body,
// then close the connection), "gzip" / "deflate" (that encoding whatever the
// client asked for), and the hostile ones of hostile.cpp: "bomb", "lying-gzip",
// "flood", "drip", "redirect". "times" limits the fault to the first N requests.
#include <zlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <httplib.h>

#include "core/platform.h"
#include "tools/devserver/devserver.h"

namespace varonel {

namespace {

std::mutex faultMutex;
std::map<std::string, int> faultsTaken;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// gzip or zlib ("deflate" in HTTP) stream of `data`; fast rather than small,
// so a large database starts flowing well within the client's time-out.
std::string compressed(const std::string& data, bool gzip) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return data;
    std::string out(deflateBound(&zs, data.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The last few answers compressed, so a large database is not compressed
// anew for every request: benchmarks then time the launcher, not this server.
// An answer is found by its content, so a changed file is compressed again.
struct CompressedAnswer {
    bool gzip = false;
    std::string body;
    std::string compressedBody;
};
std::mutex compressedMutex;
std::vector<std::shared_ptr<const CompressedAnswer>> compressedAnswers;  // newest last

std::string compressedCached(const std::string& data, bool gzip) {
    {
        std::lock_guard<std::mutex> lock(compressedMutex);
        for (const auto& entry : compressedAnswers)
            if (entry->gzip == gzip && entry->body == data) return entry->compressedBody;
    }
    auto entry = std::make_shared<const CompressedAnswer>(CompressedAnswer{gzip, data, compressed(data, gzip)});
    std::lock_guard<std::mutex> lock(compressedMutex);
    if (compressedAnswers.size() >= 4) compressedAnswers.erase(compressedAnswers.begin());
    compressedAnswers.push_back(entry);
    return entry->compressedBody;
}

bool acceptsGzip(const httplib::Request& request) {
    return request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

// Sends the body in pieces through a content provider, as the fault says.
void providePieces(const std::string& body, const std::string& type, const Fault& fault,
                   httplib::Response& response) {
    auto shared = std::make_shared<std::string>(body);
    const size_t half = body.size() / 2;
    const size_t piece = fault.chunks > 0 ? (body.size() + fault.chunks - 1) / fault.chunks : body.size();
    const std::string mode = fault.mode;
    const int ms = fault.ms;
    response.set_content_provider(
        body.size(), type, [shared, half, piece, mode, ms](size_t offset, size_t, httplib::DataSink& sink) {
            const std::string& all = *shared;
            if (mode == "cut") {
                // Returning false makes the server close the connection mid-body.
                return offset < half && sink.write(all.data(), half);
            }
            if (mode == "stall-body") {
                if (offset == 0) return sink.write(all.data(), half);
                pause(ms);
                return sink.write(all.data() + offset, all.size() - offset);
            }
            if (offset > 0) pause(ms);
            return sink.write(all.data() + offset, std::min(piece, all.size() - offset));
        });
}

}  // namespace

Fault takeFault(const std::string& dataFolder, const std::string& path) {
    Fault fault;
    std::string text;
    if (!readWholeFile(dataFolder + "/faults.json", text)) return fault;
    try {
        const nlohmann::json all = nlohmann::json::parse(text);
        if (!all.is_object() || !all.contains(path) || !all[path].is_object()) return fault;
        const nlohmann::json& entry = all[path];
        const int times = entry.value("times", -1);
        {
            std::lock_guard<std::mutex> lock(faultMutex);
            int& taken = faultsTaken[path];
            if (times >= 0 && taken >= times) return fault;
            ++taken;
        }
        fault.mode = entry.value("mode", "");
        fault.status = entry.value("status", 500);
        fault.ms = entry.value("ms", 0);
        fault.chunks = entry.value("chunks", 4);
        fault.bytes = entry.value("bytes", static_cast<int64_t>(-1));
        fault.location = entry.value("location", "");
        const std::string fill = entry.value("fill", "");
        if (!fill.empty()) fault.fill = fill[0];
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "devserver: faults.json: %s\n", e.what());
    }
    return fault;
}

void deliver(const DevServerOptions& options, const httplib::Request& request, Answer answer,
             const Fault& fault, httplib::Response& response) {
    const std::string& mode = fault.mode;
    if (deliverHostile(answer, fault, response)) return;
    if (mode == "stall") pause(fault.ms);
    if (mode == "status") answer = Answer{fault.status, "{\"error\":\"fault\"}"};
    if (mode == "garbage") answer = Answer{200, "<html>\x01\x02 this is not JSON {"};
    if (mode == "garbage-head") {
        // A status the protocol does not know: the client gets bytes but no answer.
        response.status = 1000;
        return;
    }
    response.status = answer.status;
    if (answer.status == 304) return;

    std::string encoding;
    if (mode == "gzip" || mode == "deflate")
        encoding = mode;
    else if (options.gzip && acceptsGzip(request) && answer.contentType.find("json") != std::string::npos)
        encoding = "gzip";
    if (!encoding.empty()) {
        answer.body = compressedCached(answer.body, encoding == "gzip");
        response.set_header("Content-Encoding", encoding);
    }
    if (mode == "cut" || mode == "stall-body" || mode == "trickle")
        providePieces(answer.body, answer.contentType, fault, response);
    else
        response.set_content(answer.body, answer.contentType);
}

}  // namespace varonel
