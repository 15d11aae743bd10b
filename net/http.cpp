// The retry rules and the limits on top of one request; the same for every back end.
#include "net/http.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "core/durable_file.h"

namespace varonel {

namespace {

// Guards `limitsInForce`, which tests may change while requests read it.
std::mutex limitsMutex;
// Indexed by `static_cast<int>(kind)`, so the order must match AnswerKind: SMALL 0, GEOMETRY 1,
// NETWORK 2, DOWNLOAD 3. LIMITS is the untouched copy the reset restores.
constexpr AnswerLimits LIMITS[] = {SMALL_ANSWER_LIMITS, GEOMETRY_LIMITS, NETWORK_LIMITS, DOWNLOAD_LIMITS};
AnswerLimits limitsInForce[] = {SMALL_ANSWER_LIMITS, GEOMETRY_LIMITS, NETWORK_LIMITS, DOWNLOAD_LIMITS};

std::string sizeText(int64_t bytes) {
    // Whole megabytes only: 4 << 20 = 4194304 gives "4 MB", while 1500000 gives "1500000 bytes".
    if (bytes >= (1LL << 20) && bytes % (1LL << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

std::string durationText(int ms) {
    // 120000 gives "120 s"; 2500 gives "2500 ms".
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

// The coding as the server named it, for a message.
std::string trimmedEncoding(const std::string& encoding) {
    // Leading spaces and tabs are trimmed, and trailing CR/LF as well. For example "  gzip\r\n"
    // gives "gzip". An empty or all-blank name reads as "content".
    const size_t first = encoding.find_first_not_of(" \t");
    const size_t last = encoding.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return "content";
    return encoding.substr(first, last - first + 1);
}

}  // namespace

AnswerLimits answerLimits(AnswerKind kind) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    // Returns a copy under the lock, so a request keeps the limits it started with.
    return limitsInForce[static_cast<int>(kind)];
}

void setAnswerLimitsForTests(AnswerKind kind, const AnswerLimits& limits) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    limitsInForce[static_cast<int>(kind)] = limits;
}

void resetAnswerLimitsForTests() {
    std::lock_guard<std::mutex> lock(limitsMutex);
    std::copy(std::begin(LIMITS), std::end(LIMITS), std::begin(limitsInForce));
}

std::string tooLargeMessage(const std::string& host, int64_t maxBytes) {
    return host + " sent an answer larger than " + sizeText(maxBytes) + " - stopped reading it";
}

std::string tooSlowMessage(const std::string& host, int deadlineMs) {
    return host + " did not finish its answer within " + durationText(deadlineMs) + " - gave up";
}

std::string sendingTooSlowlyMessage(const std::string& host, int64_t bytesPerSecond) {
    return host + " is sending too slowly (" + std::to_string(bytesPerSecond) + " B/s) - gave up";
}

std::string undecodableMessage(const std::string& host, const std::string& encoding) {
    return host + " sent an answer that is not valid " + trimmedEncoding(encoding) + " - gave up";
}

std::string tooManyRedirectsMessage(const std::string& host) {
    return host + " redirected more than " + std::to_string(MAX_REDIRECTS) + " times - gave up";
}

std::string insecureRedirectMessage(const std::string& host) {
    return host + " redirected to an address without encryption - refused";
}

bool httpGet(const ServerEndpoint& server, const std::string& path, AnswerKind kind, std::string& body,
             int* status, std::string& failure, const RequestBounds& bounds) {
    body.clear();
    failure.clear();
    if (status) *status = 0;
    RequestRules rules;
    rules.limits = answerLimits(kind);
    rules.bounds = bounds;
    bool received = false;
    bool ok = requestOnce(server, path, rules, body, status, received, failure);
    // A response of any status, or a broken rule such as a deadline or a cancel, ends it. Only an
    // unreached server gets the second attempt.
    if (received || !failure.empty()) return ok;
    // Only a server we could not reach gets a second chance; an answer is final.
    body.clear();
    return requestOnce(server, path, rules, body, status, received, failure);
}

bool httpDownload(const ServerEndpoint& server, const std::string& path, const std::string& file,
                  int receiveTimeoutSeconds, bool retry, std::string& failure, const DownloadProgress& progress,
                  const RequestBounds& bounds) {
    failure.clear();
    RequestRules rules;
    // The caller gives seconds; the rules take milliseconds.
    rules.receiveTimeoutMs = receiveTimeoutSeconds * 1000;
    rules.limits = answerLimits(AnswerKind::DOWNLOAD);
    rules.progress = progress;
    rules.bounds = bounds;
    for (int attempt = 0; attempt < (retry ? 2 : 1); ++attempt) {
        // Each attempt starts a file of its own; an uncommitted one goes with `out`.
        DurableFile out;
        bool writeFailed = false;
        if (!out.open(file, PART_SUFFIX)) writeFailed = true;
        // Once a write fails the sink keeps returning false, which stops the transfer.
        // `writeFailed` also covers a file that did not open.
        rules.sink = [&](const char* data, size_t size) {
            writeFailed = writeFailed || !out.write(data, size);
            return !writeFailed;
        };
        std::string unused;
        bool received = false;
        // When the part file did not open, no request is made.
        const bool ok = !writeFailed && requestOnce(server, path, rules, unused, nullptr, received, failure);
        // Only a successful commit puts the body in place of `file`.
        if (ok && out.commit()) return true;
        // A write or commit failure replaces any failure line requestOnce left.
        if (writeFailed || ok) {
            failure = "could not write " + file;
            return false;
        }
        // A response or a broken rule ends the download. Leaving the loop drops `out` with its
        // uncommitted part file.
        if (received || !failure.empty()) return false;
    }
    // Both attempts found no server; `failure` may be empty, for the caller to word.
    return false;
}

}  // namespace varonel
