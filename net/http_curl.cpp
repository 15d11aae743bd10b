// libcurl flavour of the HTTP client (Linux). A cache entry is a libcurl
// share handle holding the pooled connection to one host and port; every
// request runs on a fresh easy handle attached to it, so requests on several
// threads can use one entry at the same time.
#ifndef _WIN32
#include <curl/curl.h>

#include <chrono>
#include <list>
#include <memory>
#include <mutex>

#include "core/platform.h"
#include "net/http.h"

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
std::list<std::unique_ptr<CachedConnection>> connectionCache;
std::string extraCaBundle;

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* entry) {
    static_cast<CachedConnection*>(entry)->shareLocks[data].lock();
}

void unlockShare(CURL*, curl_lock_data data, void* entry) {
    static_cast<CachedConnection*>(entry)->shareLocks[data].unlock();
}

// Caller holds httpMutex. A failed start leaves no session; the next request tries again.
bool ensureSession() {
    if (!sessionReady) sessionReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return sessionReady;
}

void closeEntry(CachedConnection& entry) {
    if (entry.handle) curl_share_cleanup(entry.handle);
    entry.handle = nullptr;
}

// Caller holds httpMutex. Asking for another server retires every other entry:
// idle ones close now, busy ones when their last user lets go.
void sweepCache() {
    for (auto it = connectionCache.begin(); it != connectionCache.end();) {
        CachedConnection& entry = **it;
        if (entry.alive) {
            entry.alive = false;
            if (entry.users == 0) {
                closeEntry(entry);
                it = connectionCache.erase(it);
                continue;
            }
        }
        ++it;
    }
}

CachedConnection* takeConnection(const ServerEndpoint& server, std::string& caBundle) {
    std::lock_guard<std::mutex> lock(httpMutex);
    if (!ensureSession()) return nullptr;
    caBundle = extraCaBundle;
    const int port = static_cast<int>(server.port);
    for (auto& entry : connectionCache) {
        if (entry->alive && entry->host == server.host && entry->port == port) {
            ++entry->users;
            return entry.get();
        }
    }
    sweepCache();
    auto entry = std::make_unique<CachedConnection>();
    entry->handle = curl_share_init();
    if (!entry->handle) return nullptr;
    curl_share_setopt(entry->handle, CURLSHOPT_LOCKFUNC, lockShare);
    curl_share_setopt(entry->handle, CURLSHOPT_UNLOCKFUNC, unlockShare);
    curl_share_setopt(entry->handle, CURLSHOPT_USERDATA, entry.get());
    curl_share_setopt(entry->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(entry->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(entry->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    entry->host = server.host;
    entry->port = port;
    entry->users = 1;
    entry->alive = true;
    connectionCache.push_back(std::move(entry));
    return connectionCache.back().get();
}

void releaseConnection(CachedConnection* connection, bool failed) {
    std::lock_guard<std::mutex> lock(httpMutex);
    // A failed request retires its entry so the next one builds a fresh connection.
    if (failed) connection->alive = false;
    if (--connection->users > 0 || connection->alive) return;
    for (auto it = connectionCache.begin(); it != connectionCache.end(); ++it) {
        if (it->get() == connection) {
            closeEntry(*connection);
            connectionCache.erase(it);
            return;
        }
    }
}

// The receive time-out as "no data for that long" rather than "the whole
// transfer took that long", so a big download on a slow but steady line
// still completes. The clock starts once the connection stands.
struct ReceiveWatch {
    CURL* easy = nullptr;
    std::chrono::milliseconds limit{RECEIVE_TIMEOUT_MS};
    curl_off_t lastBytes = -1;
    std::chrono::steady_clock::time_point lastData;
};

int watchReceive(void* data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto& watch = *static_cast<ReceiveWatch*>(data);
    curl_off_t connected = 0;
    curl_easy_getinfo(watch.easy, CURLINFO_PRETRANSFER_TIME_T, &connected);
    if (connected == 0) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (received != watch.lastBytes) {
        watch.lastBytes = received;
        watch.lastData = now;
        return 0;
    }
    return now - watch.lastData > watch.limit ? 1 : 0;
}

size_t appendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The URL of a request: scheme, host and port checked by libcurl's URL
// parser, then the target behind a "/", so nothing in the target can name
// another host or port. The target's bytes are sent as given.
bool buildUrl(const ServerEndpoint& server, const std::string& target, std::string& url) {
    CURLU* parts = curl_url();
    if (!parts) return false;
    const std::string port = std::to_string(server.port);
    char* base = nullptr;
    const bool ok = curl_url_set(parts, CURLUPART_SCHEME, server.port == 443 ? "https" : "http", 0) == CURLUE_OK &&
                    curl_url_set(parts, CURLUPART_HOST, server.host.c_str(), 0) == CURLUE_OK &&
                    curl_url_set(parts, CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(parts, CURLUPART_URL, &base, 0) == CURLUE_OK;
    if (ok) {
        url = base;
        if (!url.empty() && url.back() == '/') url.pop_back();
        if (target.empty() || target[0] != '/') url += '/';
        url += target;
    }
    curl_free(base);
    curl_url_cleanup(parts);
    return ok;
}

void setRequestOptions(CURL* easy, CURLSH* share, const std::string& url, ReceiveWatch& watch, const std::string& caBundle,
                       std::string& body) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, HTTP_USER_AGENT);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl resolves and connects under one limit: the sum of both.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(RESOLVE_TIMEOUT_MS + CONNECT_TIMEOUT_MS));
    // libcurl has no send time-out; a stalled send shows as no data arriving.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, watchReceive);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle.empty()) {
        curl_blob blob{const_cast<char*>(caBundle.data()), caBundle.size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
}

}  // namespace

bool requestOnce(const ServerEndpoint& server, const std::string& path, int receiveTimeoutMs,
                 std::string& body, int* status, bool& received) {
    received = false;
    std::string caBundle;
    CachedConnection* connection = takeConnection(server, caBundle);
    if (!connection) return false;

    CURL* easy = curl_easy_init();
    std::string url;
    if (!easy || !buildUrl(server, path, url)) {
        if (easy) curl_easy_cleanup(easy);
        releaseConnection(connection, true);
        return false;
    }
    ReceiveWatch watch;
    watch.easy = easy;
    if (receiveTimeoutMs > 0) watch.limit = std::chrono::milliseconds(receiveTimeoutMs);
    setRequestOptions(easy, connection->handle, url, watch, caBundle, body);
    const CURLcode rc = curl_easy_perform(easy);
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(easy);

    received = code != 0;
    if (received && status) *status = static_cast<int>(code);
    if (rc != CURLE_OK) body.clear();
    releaseConnection(connection, rc != CURLE_OK);
    return received && rc == CURLE_OK && code >= 200 && code <= 299;
}

std::vector<CachedConnectionInfo> connectionCacheSnapshot() {
    std::lock_guard<std::mutex> lock(httpMutex);
    std::vector<CachedConnectionInfo> out;
    for (const auto& entry : connectionCache) out.push_back({entry->host, entry->port, entry->users, entry->alive});
    return out;
}

bool setHttpCaFileForTests(const std::string& path) {
    std::string extra;
    if (!readWholeFile(path, extra)) return false;
    std::string bundle;
    {
        std::lock_guard<std::mutex> lock(httpMutex);
        if (!ensureSession()) return false;
    }
    // Keep the system's own trust and add the test authority beside it.
    if (CURL* probe = curl_easy_init()) {
        char* systemBundle = nullptr;
        if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle)
            readWholeFile(systemBundle, bundle);
        curl_easy_cleanup(probe);
    }
    std::lock_guard<std::mutex> lock(httpMutex);
    extraCaBundle = bundle + "\n" + extra;
    return true;
}
#endif
