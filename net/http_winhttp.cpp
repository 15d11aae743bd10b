// WinHTTP flavour of the HTTP client (Windows). One synchronous session with
// the user's proxy settings; a cache entry is one WinHTTP connection handle
// to a host and port, shared by the requests running on it.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <cwchar>
#include <list>
#include <memory>
#include <mutex>

#include "core/platform.h"
#include "net/http.h"

namespace {

constexpr int SEND_TIMEOUT_MS = 2000;

struct CachedConnection {
    HINTERNET handle = nullptr;
    std::string host;
    int port = 0;
    int users = 0;
    bool alive = false;
};

// Guards the session and the cache; never held during a transfer, never
// together with stateMutex.
std::mutex httpMutex;
HINTERNET session = nullptr;
// WinHTTP pools its sockets per session, below the connection handles; after a
// request without an answer the session is renewed once idle, so its socket
// is not handed to the next request.
bool sessionSpoiled = false;
std::list<std::unique_ptr<CachedConnection>> connectionCache;

// Byte for byte: hosts and paths are ASCII.
std::wstring widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

void closeEntry(CachedConnection& entry) {
    if (entry.handle) ::WinHttpCloseHandle(entry.handle);
    entry.handle = nullptr;
}

// Caller holds httpMutex. The user's proxy: a named proxy (with its bypass
// list), else automatic detection or a configuration script, else none.
bool ensureSession() {
    if (session && sessionSpoiled) {
        bool idle = true;
        for (const auto& entry : connectionCache) idle = idle && entry->users == 0;
        if (idle) {
            for (auto& entry : connectionCache) closeEntry(*entry);
            connectionCache.clear();
            ::WinHttpCloseHandle(session);
            session = nullptr;
            sessionSpoiled = false;
        }
    }
    if (session) return true;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    const bool known = ::WinHttpGetIEProxyConfigForCurrentUser(&config) != 0;
    DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
    LPCWSTR proxy = WINHTTP_NO_PROXY_NAME;
    LPCWSTR bypass = WINHTTP_NO_PROXY_BYPASS;
    if (known && config.lpszProxy && *config.lpszProxy) {
        access = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
        proxy = config.lpszProxy;
        if (config.lpszProxyBypass && *config.lpszProxyBypass) bypass = config.lpszProxyBypass;
    } else if (known && (config.fAutoDetect || (config.lpszAutoConfigUrl && *config.lpszAutoConfigUrl))) {
        access = WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY;
    }
    session = ::WinHttpOpen(widened(HTTP_USER_AGENT).c_str(), access, proxy, bypass, 0);
    if (config.lpszProxy) ::GlobalFree(config.lpszProxy);
    if (config.lpszProxyBypass) ::GlobalFree(config.lpszProxyBypass);
    if (config.lpszAutoConfigUrl) ::GlobalFree(config.lpszAutoConfigUrl);
    if (!session) return false;
    ::WinHttpSetTimeouts(session, RESOLVE_TIMEOUT_MS, CONNECT_TIMEOUT_MS, SEND_TIMEOUT_MS, RECEIVE_TIMEOUT_MS);
    return true;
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

CachedConnection* takeConnection(const ServerEndpoint& server) {
    std::lock_guard<std::mutex> lock(httpMutex);
    if (!ensureSession()) return nullptr;
    const int port = static_cast<int>(server.port);
    for (auto& entry : connectionCache) {
        if (entry->alive && entry->host == server.host && entry->port == port) {
            ++entry->users;
            return entry.get();
        }
    }
    sweepCache();
    HINTERNET handle = ::WinHttpConnect(session, widened(server.host).c_str(), static_cast<INTERNET_PORT>(port), 0);
    if (!handle) return nullptr;
    auto entry = std::make_unique<CachedConnection>();
    entry->handle = handle;
    entry->host = server.host;
    entry->port = port;
    entry->users = 1;
    entry->alive = true;
    connectionCache.push_back(std::move(entry));
    return connectionCache.back().get();
}

void releaseConnection(CachedConnection* connection, bool failed, bool unanswered) {
    std::lock_guard<std::mutex> lock(httpMutex);
    if (unanswered) sessionSpoiled = true;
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

// A target that does not start with "/" still names a path on this server.
std::wstring requestTarget(const std::string& path) {
    return widened(!path.empty() && path[0] == '/' ? path : "/" + path);
}

// What a request saw of its redirects, told by the service as it follows them.
struct Redirects {
    int count = 0;
    bool toPlainHttp = false;
};

void CALLBACK noteRedirect(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
    if (status != WINHTTP_CALLBACK_STATUS_REDIRECT || !context) return;
    auto& seen = *reinterpret_cast<Redirects*>(context);
    ++seen.count;
    const auto* target = static_cast<const wchar_t*>(info);
    if (target && std::wcsncmp(target, L"http:", 5) == 0) seen.toPlainHttp = true;
}

void setRequestOptions(HINTERNET request, int receiveTimeoutMs, Redirects& redirects) {
    const DWORD receive = receiveTimeoutMs > 0 ? static_cast<DWORD>(receiveTimeoutMs) : RECEIVE_TIMEOUT_MS;
    ::WinHttpSetTimeouts(request, RESOLVE_TIMEOUT_MS, CONNECT_TIMEOUT_MS, SEND_TIMEOUT_MS, static_cast<int>(receive));
    // The wait for the response head has a limit of its own (Wine keeps it
    // apart from the receive time-out); it is the same wait.
    ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, const_cast<DWORD*>(&receive), sizeof receive);
    // Some WinHTTP versions (Wine's among them) refuse to decode; the request
    // then goes out without asking for compression.
    DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE;
    ::WinHttpSetOption(request, WINHTTP_OPTION_DECOMPRESSION, &decompression, sizeof decompression);
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    ::WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD most = MAX_REDIRECTS;
    ::WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &most, sizeof most);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&redirects);
    ::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    ::WinHttpSetStatusCallback(request, noteRedirect, WINHTTP_CALLBACK_FLAG_REDIRECT, 0);
}

// The length the server announced for an undecoded body; -1 when none.
int64_t announcedLength(HINTERNET request) {
    wchar_t encoding[64];
    DWORD size = sizeof encoding;
    if (::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX, encoding, &size,
                              WINHTTP_NO_HEADER_INDEX))
        return -1;  // decoded bodies have another length
    wchar_t length[32];
    size = sizeof length;
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length, &size,
                               WINHTTP_NO_HEADER_INDEX))
        return -1;
    return std::wcstoll(length, nullptr, 10);
}

enum class Broken { NONE, TOO_LARGE, TOO_SLOW };

constexpr std::chrono::milliseconds PROGRESS_INTERVAL{100};

// Reads the whole body, counting it as it arrives (after decoding) against
// the cap and the clock against the deadline. False (and an empty body) when
// a read fails, a rule is broken, or the connection ends before the
// announced length (some WinHTTP versions report that as a normal end).
bool readBody(HINTERNET request, const RequestRules& rules, std::chrono::steady_clock::time_point deadline,
              std::string& body, Broken& broken) {
    const int64_t expected = announcedLength(request);
    const size_t start = body.size();
    auto lastReport = std::chrono::steady_clock::now();
    int64_t reported = -1;
    for (;;) {
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(request, &available)) break;
        const int64_t got = static_cast<int64_t>(body.size() - start);
        const auto now = std::chrono::steady_clock::now();
        if (now > deadline) {
            broken = Broken::TOO_SLOW;
            break;
        }
        if (available == 0) {
            if (expected >= 0 && got != expected) break;
            if (rules.progress) rules.progress(got, expected);
            return true;
        }
        if (got + static_cast<int64_t>(available) > rules.limits.maxBytes) {
            broken = Broken::TOO_LARGE;
            break;
        }
        std::string chunk(available, '\0');
        DWORD read = 0;
        if (!::WinHttpReadData(request, chunk.data(), available, &read)) break;
        body.append(chunk.data(), read);
        if (rules.progress && got + read != reported && now - lastReport >= PROGRESS_INTERVAL) {
            reported = got + read;
            lastReport = now;
            rules.progress(reported, expected);
        }
    }
    body.resize(start);
    return false;
}

}  // namespace

bool requestOnce(const ServerEndpoint& server, const std::string& path, const RequestRules& rules,
                 std::string& body, int* status, bool& received, std::string& failure) {
    received = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rules.limits.deadlineMs);
    CachedConnection* connection = takeConnection(server);
    if (!connection) return false;

    const bool secure = server.port == 443;
    HINTERNET request = ::WinHttpOpenRequest(connection->handle, L"GET", requestTarget(path).c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                             secure ? WINHTTP_FLAG_SECURE : 0);
    if (!request) {
        releaseConnection(connection, true, true);
        return false;
    }
    Redirects redirects;
    setRequestOptions(request, rules.receiveTimeoutMs, redirects);
    if (!::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !::WinHttpReceiveResponse(request, nullptr)) {
        const DWORD error = ::GetLastError();
        ::WinHttpCloseHandle(request);
        releaseConnection(connection, true, true);
        // The service refuses an encrypted request's redirect to plain HTTP
        // before following it, and stops after the most redirects it may follow.
        if (error == ERROR_WINHTTP_REDIRECT_FAILED || redirects.toPlainHttp) {
            const bool insecure = secure && (redirects.toPlainHttp || redirects.count < MAX_REDIRECTS);
            failure = insecure ? insecureRedirectMessage(server.host) : tooManyRedirectsMessage(server.host);
        }
        return false;
    }
    received = true;
    DWORD code = 0;
    DWORD size = sizeof code;
    ::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                          &code, &size, WINHTTP_NO_HEADER_INDEX);
    if (status) *status = static_cast<int>(code);
    // The service hands back the last redirect when it stops following.
    if (code >= 300 && code <= 399 && redirects.count >= MAX_REDIRECTS) {
        failure = tooManyRedirectsMessage(server.host);
        ::WinHttpCloseHandle(request);
        releaseConnection(connection, false, false);
        return false;
    }
    Broken broken = Broken::NONE;
    const bool whole = readBody(request, rules, deadline, body, broken);
    if (broken == Broken::TOO_LARGE) failure = tooLargeMessage(server.host, rules.limits.maxBytes);
    if (broken == Broken::TOO_SLOW) failure = tooSlowMessage(server.host, rules.limits.deadlineMs);
    ::WinHttpCloseHandle(request);
    releaseConnection(connection, !whole, false);
    return whole && code >= 200 && code <= 299;
}

std::vector<CachedConnectionInfo> connectionCacheSnapshot() {
    std::lock_guard<std::mutex> lock(httpMutex);
    std::vector<CachedConnectionInfo> out;
    for (const auto& entry : connectionCache) out.push_back({entry->host, entry->port, entry->users, entry->alive});
    return out;
}

bool setHttpCaFileForTests(const std::string&) {
    // WinHTTP trusts only the system's certificate store; a test authority
    // has to be installed there. Verification itself stays on either way.
    return false;
}
