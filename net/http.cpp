// The retry rules and the limits on top of one request; the same for every back end.
#include "net/http.h"

#include <mutex>

namespace {

std::mutex limitsMutex;
AnswerLimits limitsInForce[3] = {SMALL_ANSWER_LIMITS, LARGE_ANSWER_LIMITS, DOWNLOAD_LIMITS};

std::string sizeText(int64_t bytes) {
    if (bytes >= (1LL << 20) && bytes % (1LL << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

std::string durationText(int ms) {
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

}  // namespace

AnswerLimits answerLimits(AnswerKind kind) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    return limitsInForce[static_cast<int>(kind)];
}

void setAnswerLimitsForTests(AnswerKind kind, const AnswerLimits& limits) {
    std::lock_guard<std::mutex> lock(limitsMutex);
    limitsInForce[static_cast<int>(kind)] = limits;
}

void resetAnswerLimitsForTests() {
    std::lock_guard<std::mutex> lock(limitsMutex);
    limitsInForce[0] = SMALL_ANSWER_LIMITS;
    limitsInForce[1] = LARGE_ANSWER_LIMITS;
    limitsInForce[2] = DOWNLOAD_LIMITS;
}

std::string tooLargeMessage(const std::string& host, int64_t maxBytes) {
    return host + " sent an answer larger than " + sizeText(maxBytes) + " - stopped reading it";
}

std::string tooSlowMessage(const std::string& host, int deadlineMs) {
    return host + " did not finish its answer within " + durationText(deadlineMs) + " - gave up";
}

std::string tooManyRedirectsMessage(const std::string& host) {
    return host + " redirected more than " + std::to_string(MAX_REDIRECTS) + " times - gave up";
}

std::string insecureRedirectMessage(const std::string& host) {
    return host + " redirected to an address without encryption - refused";
}

bool httpGet(const ServerEndpoint& server, const std::string& path, AnswerKind kind, std::string& body,
             int* status, std::string& failure) {
    body.clear();
    failure.clear();
    if (status) *status = 0;
    RequestRules rules;
    rules.limits = answerLimits(kind);
    bool received = false;
    bool ok = requestOnce(server, path, rules, body, status, received, failure);
    if (received || !failure.empty()) return ok;
    // Only a server we could not reach gets a second chance; an answer is final.
    body.clear();
    return requestOnce(server, path, rules, body, status, received, failure);
}

bool httpDownload(const ServerEndpoint& server, const std::string& path, std::string& body,
                  int receiveTimeoutSeconds, bool retry, std::string& failure, const DownloadProgress& progress) {
    body.clear();
    failure.clear();
    RequestRules rules;
    rules.receiveTimeoutMs = receiveTimeoutSeconds * 1000;
    rules.limits = answerLimits(AnswerKind::DOWNLOAD);
    rules.progress = progress;
    bool received = false;
    bool ok = requestOnce(server, path, rules, body, nullptr, received, failure);
    if (received || !failure.empty() || !retry) return ok;
    body.clear();
    return requestOnce(server, path, rules, body, nullptr, received, failure);
}
