// libcurl flavour of the HTTP client (Linux). A cache entry is a libcurl
// share handle holding the pooled connection to one host and port; every
// request runs on a fresh easy handle attached to it, so requests on several
// threads can use one entry at the same time.
//
// Implemented:
//  [x] GET over HTTPS (TLS exactly on port 443), plain HTTP on any other port
//  [x] pooled connections per host and port, shared across threads
//  [x] redirects (at most MAX_REDIRECTS, never from https to http), connect time-out, overall deadline
//  [x] caps on the body as sent and as decoded, the silence time-out, the low-speed rule, Cancel
//  [x] gzip and deflate decoded here (libcurl's own decoding is off)
//  [x] the system's certificate store plus extra trusted certificates for tests
//  [x] progress for downloads; sockets opened close-on-exec
// Missing:
//  [ ] the user's proxy settings beyond libcurl's own environment variables
#ifndef _WIN32
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/path_text.h"
#include "core/platform.h"
#include "net/body_decoding.h"
#include "net/curl_library.h"
#include "net/connection_cache.h"
#include "net/http.h"
#include "net/speed_watch.h"

namespace varonel {

namespace {

struct CachedConnection {
    CURLSH* handle = nullptr;
    std::string host;
    int port = 0;
    int users = 0;
    bool alive = false;
    std::mutex shareLocks[CURL_LOCK_DATA_LAST];
};

// Guards the session, the cache and the extra trusted certificates; never
// held during a transfer, never together with stateMutex.
std::mutex httpMutex;
bool sessionReady = false;
ConnectionCache<CachedConnection> connectionCache;
std::string extraCaBundle;

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* entry) {
    static_cast<CachedConnection*>(entry)->shareLocks[data].lock();
}

void unlockShare(CURL*, curl_lock_data data, void* entry) {
    static_cast<CachedConnection*>(entry)->shareLocks[data].unlock();
}

// The loaded library; only called once ensureSession has succeeded.
const CurlLibrary& curl() { return *curlLibrary(); }

// Caller holds httpMutex. A failed start leaves no session; the next request tries again.
bool ensureSession() {
    if (!sessionReady) sessionReady = curlLibrary() && curl().globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return sessionReady;
}

void closeEntry(CachedConnection& entry) {
    if (entry.handle) curl().shareCleanup(entry.handle);
    entry.handle = nullptr;
}

CachedConnection* takeConnection(const ServerEndpoint& server, std::string& caBundle) {
    std::lock_guard<std::mutex> lock(httpMutex);
    if (!ensureSession()) return nullptr;
    caBundle = extraCaBundle;
    const int port = static_cast<int>(server.port);
    if (CachedConnection* cached = connectionCache.take(server.host, port)) return cached;
    connectionCache.retireAll(closeEntry);
    auto entry = std::make_unique<CachedConnection>();
    entry->handle = curl().shareInit();
    if (!entry->handle) return nullptr;
    curl().shareSetopt(entry->handle, CURLSHOPT_LOCKFUNC, lockShare);
    curl().shareSetopt(entry->handle, CURLSHOPT_UNLOCKFUNC, unlockShare);
    curl().shareSetopt(entry->handle, CURLSHOPT_USERDATA, entry.get());
    curl().shareSetopt(entry->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl().shareSetopt(entry->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl().shareSetopt(entry->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return connectionCache.add(std::move(entry), server.host, port);
}

void releaseConnection(CachedConnection* connection, bool failed) {
    std::lock_guard<std::mutex> lock(httpMutex);
    connectionCache.release(connection, failed, closeEntry);
}

// One transfer's watch: the receive time-out as "no data for that long"
// rather than "the whole transfer took that long" (so a big download on a
// slow but steady line still completes), the low-speed rule and the overall
// deadline that a body dripping in byte by byte cannot escape, the cap on the
// body (as sent, and again once decoded), the pilot's Cancel, and the
// progress report. The silence clock starts once the connection stands.
struct Transfer {
    enum class Broken { NONE, TOO_LARGE, TOO_SLOW, SENDING_TOO_SLOWLY, UNDECODABLE, CANCELLED };
    using Clock = std::chrono::steady_clock;
    CURL* easy = nullptr;
    std::string* body = nullptr;              // the raw body, decoded once complete
    const BodySink* sink = nullptr;           // or: the decoded body as it arrives
    std::unique_ptr<BodyDecoder> decoder;     // for the sink, made at the body's first bytes
    std::string encoding;  // the Content-Encoding of the answer that fills the body
    std::chrono::milliseconds silenceLimit{RECEIVE_TIMEOUT_MS};
    Clock::time_point deadline;
    SpeedWatch speed;
    const std::atomic<bool>* cancel = nullptr;
    int64_t maxBytes = 0;
    int64_t received = 0;  // body bytes as sent
    int64_t arrived = 0;   // header and body bytes, for the low-speed rule
    int64_t slowRate = 0;
    curl_off_t lastBytes = -1;
    Clock::time_point lastData;
    const DownloadProgress* progress = nullptr;
    curl_off_t reportedBytes = -1;
    Clock::time_point lastReport;
    Broken broken = Broken::NONE;

    Transfer(int slowWindowMs, Clock::time_point start) : speed(slowWindowMs, start), lastReport(start) {}
};

constexpr std::chrono::milliseconds PROGRESS_INTERVAL{100};

int64_t knownTotal(curl_off_t total) { return total > 0 ? static_cast<int64_t>(total) : -1; }

int stopWith(Transfer& transfer, Transfer::Broken why) {
    transfer.broken = why;
    return 1;  // anything but 0 ends the transfer
}

// Called often while data flows, about once a second while none does.
int watchTransfer(void* data, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(data);
    const auto now = Transfer::Clock::now();
    if (transfer.cancel && transfer.cancel->load()) return stopWith(transfer, Transfer::Broken::CANCELLED);
    if (now > transfer.deadline) return stopWith(transfer, Transfer::Broken::TOO_SLOW);
    if (transfer.speed.tooSlow(transfer.arrived, now, transfer.slowRate))
        return stopWith(transfer, Transfer::Broken::SENDING_TOO_SLOWLY);
    if (transfer.progress && *transfer.progress && received != transfer.reportedBytes &&
        now - transfer.lastReport >= PROGRESS_INTERVAL) {
        transfer.reportedBytes = received;
        transfer.lastReport = now;
        (*transfer.progress)(static_cast<int64_t>(received), knownTotal(total));
    }
    curl_off_t connected = 0;
    curl().easyGetinfo(transfer.easy, CURLINFO_PRETRANSFER_TIME_T, &connected);
    if (connected == 0) return 0;
    if (received != transfer.lastBytes) {
        transfer.lastBytes = received;
        transfer.lastData = now;
        return 0;
    }
    return now - transfer.lastData > transfer.silenceLimit ? 1 : 0;
}

// Counted as it arrives, as sent: an endless body stops here, long before
// it fills the memory. A body for the sink is decoded as it comes (the
// decoder holds it to the cap once decoded); one held in memory is decoded
// once it is complete (see decodeBody).
size_t takeBody(char* data, size_t size, size_t count, void* watch) {
    auto& transfer = *static_cast<Transfer*>(watch);
    const size_t bytes = size * count;
    transfer.arrived += static_cast<int64_t>(bytes);
    if (transfer.received + static_cast<int64_t>(bytes) > transfer.maxBytes) {
        transfer.broken = Transfer::Broken::TOO_LARGE;
        return 0;  // anything but `bytes` ends the transfer
    }
    if (!transfer.sink) {
        // Room for the whole body at once (the announced length, else the
        // cap), reserved, not touched: no copies while it grows.
        if (transfer.received == 0) {
            curl_off_t announced = -1;
            curl().easyGetinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            const bool known = announced >= 0 && announced <= transfer.maxBytes;
            transfer.body->reserve(static_cast<size_t>(known ? announced : transfer.maxBytes) + BODY_SPARE_ROOM);
        }
        transfer.received += static_cast<int64_t>(bytes);
        transfer.body->append(data, bytes);
        return bytes;
    }
    transfer.received += static_cast<int64_t>(bytes);
    if (!transfer.decoder)
        transfer.decoder = std::make_unique<BodyDecoder>(transfer.encoding, transfer.maxBytes, *transfer.sink);
    if (transfer.decoder->feed(data, bytes)) return bytes;
    if (transfer.decoder->result() == BodyDecoding::TOO_LARGE) transfer.broken = Transfer::Broken::TOO_LARGE;
    if (transfer.decoder->result() == BodyDecoding::UNREADABLE) transfer.broken = Transfer::Broken::UNDECODABLE;
    return 0;
}

// The whole body once it has arrived: decoded into place, or the sink's
// decoder told that nothing more comes.
BodyDecoding finishBody(Transfer& transfer) {
    if (!transfer.sink) return decodeBody(transfer.encoding, *transfer.body, transfer.maxBytes);
    // No body at all: nothing was made, and nothing is missing.
    if (!transfer.decoder) return BodyDecoder(transfer.encoding, transfer.maxBytes, *transfer.sink).finish();
    return transfer.decoder->finish();
}

// Each answer's headers start with its status line: a redirect's coding is
// forgotten there. A coding given in several headers is one list.
size_t readHeader(char* data, size_t size, size_t count, void* watch) {
    auto& transfer = *static_cast<Transfer*>(watch);
    const std::string_view line(data, size * count);
    transfer.arrived += static_cast<int64_t>(line.size());
    if (line.rfind("HTTP/", 0) == 0) transfer.encoding.clear();
    constexpr std::string_view NAME = "content-encoding:";
    if (line.size() >= NAME.size() && asciiLower(std::string(line.substr(0, NAME.size()))) == NAME) {
        if (!transfer.encoding.empty()) transfer.encoding += ',';
        transfer.encoding.append(line.substr(NAME.size()));
    }
    return line.size();
}

// The URL of a request: scheme, host and port checked by libcurl's URL
// parser, then the target behind a "/", so nothing in the target can name
// another host or port. The target's bytes are sent as given.
bool buildUrl(const ServerEndpoint& server, const std::string& target, std::string& url) {
    CURLU* parts = curl().url();
    if (!parts) return false;
    const std::string port = std::to_string(server.port);
    char* base = nullptr;
    const bool ok = curl().urlSet(parts, CURLUPART_SCHEME, server.port == 443 ? "https" : "http", 0) == CURLUE_OK &&
                    curl().urlSet(parts, CURLUPART_HOST, server.host.c_str(), 0) == CURLUE_OK &&
                    curl().urlSet(parts, CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
                    curl().urlGet(parts, CURLUPART_URL, &base, 0) == CURLUE_OK;
    if (ok) {
        url = base;
        if (!url.empty() && url.back() == '/') url.pop_back();
        if (target.empty() || target[0] != '/') url += '/';
        url += target;
    }
    curl().free(base);
    curl().urlCleanup(parts);
    return ok;
}

// libcurl's own sockets may be inherited by a program we start (the
// simulator would hold our kept-alive connections for a whole flight).
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address) {
    const intptr_t socket = openSocketClosedOnExec(address->family, address->socktype, address->protocol);
    return socket < 0 ? CURL_SOCKET_BAD : static_cast<curl_socket_t>(socket);
}

void setRequestOptions(CURL* easy, CURLSH* share, const std::string& url, bool secure, Transfer& transfer,
                       const std::string& caBundle) {
    curl().easySetopt(easy, CURLOPT_URL, url.c_str());
    curl().easySetopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl().easySetopt(easy, CURLOPT_SHARE, share);
    curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easySetopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl().easySetopt(easy, CURLOPT_USERAGENT, HTTP_USER_AGENT);
    curl().easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easySetopt(easy, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    // Redirects are followed, but never from an encrypted address to a plain one.
    curl().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl().easySetopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(MAX_REDIRECTS));
    curl().easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // libcurl resolves and connects under one limit: the sum of both.
    curl().easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(RESOLVE_TIMEOUT_MS + CONNECT_TIMEOUT_MS));
    // libcurl has no send time-out; a stalled send shows as no data arriving.
    curl().easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl().easySetopt(easy, CURLOPT_XFERINFOFUNCTION, watchTransfer);
    curl().easySetopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // Asked for, but decoded here (see takeBody).
    curl().easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl().easySetopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl().easySetopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl().easySetopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl().easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle.empty()) {
        curl_blob blob{const_cast<char*>(caBundle.data()), caBundle.size(), CURL_BLOB_COPY};
        curl().easySetopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl().easySetopt(easy, CURLOPT_WRITEFUNCTION, takeBody);
    curl().easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
}

}  // namespace

bool requestOnce(const ServerEndpoint& server, const std::string& path, const RequestRules& rules,
                 std::string& body, int* status, bool& received, std::string& failure) {
    received = false;
    std::string caBundle;
    CachedConnection* connection = takeConnection(server, caBundle);
    if (!connection) {
        if (!curlLibrary()) failure = "libcurl (libcurl.so.4) could not be loaded - install libcurl4 to reach " + server.host;
        return false;
    }

    CURL* easy = curl().easyInit();
    std::string url;
    if (!easy || !buildUrl(server, path, url)) {
        if (easy) curl().easyCleanup(easy);
        releaseConnection(connection, true);
        return false;
    }
    const bool secure = server.port == 443;
    const auto start = Transfer::Clock::now();
    Transfer transfer(rules.limits.slowWindowMs, start);
    transfer.easy = easy;
    transfer.body = &body;
    if (rules.sink) transfer.sink = &rules.sink;
    if (rules.receiveTimeoutMs > 0) transfer.silenceLimit = std::chrono::milliseconds(rules.receiveTimeoutMs);
    transfer.deadline = std::min(start + std::chrono::milliseconds(rules.limits.deadlineMs), rules.bounds.endBy);
    transfer.cancel = rules.bounds.cancel;
    transfer.maxBytes = rules.limits.maxBytes;
    transfer.progress = &rules.progress;
    setRequestOptions(easy, connection->handle, url, secure, transfer, caBundle);
    CURLcode rc = curl().easyPerform(easy);
    long code = 0;
    curl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    // Only a body the caller takes is decoded: an error page is dropped as it is.
    if (rc == CURLE_OK && code >= 200 && code <= 299) {
        const BodyDecoding decoding = finishBody(transfer);
        if (decoding == BodyDecoding::TOO_LARGE) transfer.broken = Transfer::Broken::TOO_LARGE;
        if (decoding == BodyDecoding::UNREADABLE) transfer.broken = Transfer::Broken::UNDECODABLE;
        // As libcurl reports a body it could not decode.
        if (decoding != BodyDecoding::DECODED) rc = CURLE_BAD_CONTENT_ENCODING;
    }
    if (rc == CURLE_OK && rules.progress) {
        curl_off_t size = 0;
        curl_off_t total = 0;
        curl().easyGetinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &size);
        curl().easyGetinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        rules.progress(static_cast<int64_t>(size), knownTotal(total));
    }
    curl().easyCleanup(easy);

    using Broken = Transfer::Broken;
    const auto allowed = std::chrono::duration_cast<std::chrono::milliseconds>(transfer.deadline - start).count();
    if (transfer.broken == Broken::TOO_LARGE) failure = tooLargeMessage(server.host, rules.limits.maxBytes);
    if (transfer.broken == Broken::TOO_SLOW) failure = tooSlowMessage(server.host, static_cast<int>(allowed));
    if (transfer.broken == Broken::SENDING_TOO_SLOWLY) failure = sendingTooSlowlyMessage(server.host, transfer.slowRate);
    if (transfer.broken == Broken::UNDECODABLE) failure = undecodableMessage(server.host, transfer.encoding);
    if (transfer.broken == Broken::CANCELLED) failure = REQUEST_CANCELLED_TEXT;
    if (transfer.broken == Broken::NONE && rc == CURLE_TOO_MANY_REDIRECTS) failure = tooManyRedirectsMessage(server.host);
    if (transfer.broken == Broken::NONE && rc == CURLE_UNSUPPORTED_PROTOCOL && secure && code >= 300 && code <= 399)
        failure = insecureRedirectMessage(server.host);

    received = code != 0;
    if (received && status) *status = static_cast<int>(code);
    if (rc != CURLE_OK) body.clear();
    releaseConnection(connection, rc != CURLE_OK);
    return received && rc == CURLE_OK && code >= 200 && code <= 299;
}

std::vector<CachedConnectionInfo> connectionCacheSnapshot() {
    std::lock_guard<std::mutex> lock(httpMutex);
    return connectionCache.snapshot();
}

bool setHttpCaFileForTests(const std::string& path) {
    if (path.empty()) {
        std::lock_guard<std::mutex> lock(httpMutex);
        extraCaBundle.clear();
        return true;
    }
    std::string extra;
    if (!readWholeFile(path, extra)) return false;
    std::string bundle;
    {
        std::lock_guard<std::mutex> lock(httpMutex);
        if (!ensureSession()) return false;
    }
    // Keep the system's own trust and add the test authority beside it.
    if (CURL* probe = curl().easyInit()) {
        char* systemBundle = nullptr;
        if (curl().easyGetinfo(probe, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle)
            readWholeFile(systemBundle, bundle);
        curl().easyCleanup(probe);
    }
    std::lock_guard<std::mutex> lock(httpMutex);
    extraCaBundle = bundle + "\n" + extra;
    return true;
}

}  // namespace varonel
#endif
