// WinHTTP flavour of the HTTP client (Windows). One synchronous session with
// the user's proxy settings; a cache entry is one WinHTTP connection handle
// to a host and port, shared by the requests running on it.
//
// Implemented:
//  [x] GET over HTTPS (TLS exactly on port 443), plain HTTP on any other port
//  [x] the user's proxy settings (automatic, named or none)
//  [x] pooled connections per host and port
//  [x] redirects followed here (at most MAX_REDIRECTS, never from https to http), connect time-out, deadline
//  [x] a cap on the decoded body, the silence time-out, the low-speed rule
//  [x] Cancel, between reads (a read waits at most the receive time-out)
//  [x] gzip and deflate decoded here, as the libcurl flavour does (the service's
//      own decoding is not asked for: Wine's refuses it)
//  [x] progress for downloads
// Missing:
//  [ ] extra trusted certificates (the system's store only)
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <memory>
#include <mutex>

#include "core/platform.h"
#include "net/body_decoding.h"
#include "net/connection_cache.h"
#include "net/http.h"
#include "net/speed_watch.h"

namespace varonel {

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
ConnectionCache<CachedConnection> connectionCache;

// Byte for byte: hosts and paths are ASCII.
std::wstring widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

void closeEntry(CachedConnection& entry) {
    if (entry.handle) ::WinHttpCloseHandle(entry.handle);
    entry.handle = nullptr;
}

// Caller holds httpMutex. The user's proxy: a named proxy (with its bypass
// list), else automatic detection or a configuration script, else none.
bool ensureSession() {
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

CachedConnection* takeConnection(const ServerEndpoint& server) {
    std::lock_guard<std::mutex> lock(httpMutex);
    if (!ensureSession()) return nullptr;
    const int port = static_cast<int>(server.port);
    if (CachedConnection* cached = connectionCache.take(server.host, port)) return cached;
    connectionCache.retireAll(closeEntry);
    HINTERNET handle = ::WinHttpConnect(session, widened(server.host).c_str(), static_cast<INTERNET_PORT>(port), 0);
    if (!handle) return nullptr;
    auto entry = std::make_unique<CachedConnection>();
    entry->handle = handle;
    return connectionCache.add(std::move(entry), server.host, port);
}

void releaseConnection(CachedConnection* connection, bool failed) {
    std::lock_guard<std::mutex> lock(httpMutex);
    connectionCache.release(connection, failed, closeEntry);
}

// A target that does not start with "/" still names a path on this server.
std::wstring requestTarget(const std::string& path) {
    return widened(!path.empty() && path[0] == '/' ? path : "/" + path);
}

// Where one request of a chain goes: the server asked for, or where a
// redirect sent it.
struct Place {
    bool secure = false;
    std::string host;
    int port = 0;
    std::wstring target;  // path and query
};

// The place a Location header names, read against the place it came from
// (absolute, without scheme, from the root, or beside the current path).
// False for anything but http and https.
bool redirectPlace(const std::wstring& location, const Place& from, Place& to) {
    if (location.rfind(L"//", 0) == 0) return redirectPlace((from.secure ? L"https:" : L"http:") + location, from, to);
    const size_t scheme = location.find(L"://");
    if (scheme != std::wstring::npos && scheme < location.find_first_of(L"/?#")) {
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
        if (!::WinHttpCrackUrl(location.c_str(), static_cast<DWORD>(location.size()), 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
            parts.dwHostNameLength == 0)
            return false;
        to.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
        to.host.clear();
        for (DWORD i = 0; i < parts.dwHostNameLength; ++i) to.host += static_cast<char>(parts.lpszHostName[i]);
        to.port = parts.nPort;
        to.target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                    std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (to.target.empty() || to.target[0] != L'/') to.target.insert(0, L"/");
    } else {
        to = from;
        if (!location.empty() && location[0] == L'/') {
            to.target = location;
        } else {
            const std::wstring path = from.target.substr(0, from.target.find(L'?'));
            to.target = path.substr(0, path.rfind(L'/') + 1) + location;
        }
    }
    to.target.erase(std::min(to.target.find(L'#'), to.target.size()));  // a fragment stays with the client
    return true;
}

// What one request saw below the API: whether it tried a new connection
// (else it went out on a kept-alive one), and how many bytes of the answer's
// head arrived.
struct Watch {
    bool newConnection = false;
    DWORD headBytes = 0;
};

void CALLBACK noteProgress(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD size) {
    if (!context) return;
    auto& watch = *reinterpret_cast<Watch*>(context);
    if (status == WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER || status == WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER)
        watch.newConnection = true;
    if (status == WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED && info && size >= sizeof(DWORD))
        watch.headBytes += *static_cast<const DWORD*>(info);
}

using Clock = std::chrono::steady_clock;

// The waits end a little past the deadline, so the clock then tells that the
// deadline ended them.
constexpr int DEADLINE_MARGIN_MS = 20;

// A time-out, cut to the time left before the deadline (0 means "no limit" to WinHTTP).
DWORD boundedWait(int ms, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<DWORD>(std::max<long long>(1, std::min<long long>(ms, left + DEADLINE_MARGIN_MS)));
}

// Wine reports some time-outs with the socket's own code (WSAETIMEDOUT).
constexpr DWORD SOCKET_TIMED_OUT = 10060;

bool timedOut(DWORD error) { return error == ERROR_WINHTTP_TIMEOUT || error == SOCKET_TIMED_OUT; }

void setRequestOptions(HINTERNET request, const RequestRules& rules, Clock::time_point deadline, Watch& watch) {
    // A wait longer than the low-speed window would outlast the rule it serves.
    const int receiveMs = rules.receiveTimeoutMs > 0 ? rules.receiveTimeoutMs : RECEIVE_TIMEOUT_MS;
    const DWORD receive = boundedWait(std::min(receiveMs, rules.limits.slowWindowMs), deadline);
    ::WinHttpSetTimeouts(request, static_cast<int>(boundedWait(RESOLVE_TIMEOUT_MS, deadline)),
                         static_cast<int>(boundedWait(CONNECT_TIMEOUT_MS, deadline)),
                         static_cast<int>(boundedWait(SEND_TIMEOUT_MS, deadline)), static_cast<int>(receive));
    // The wait for the response head has a limit of its own (Wine keeps it
    // apart from the receive time-out); it is the same wait.
    ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, const_cast<DWORD*>(&receive), sizeof receive);
    // Redirects are followed here, not by the service: Wine's re-aims the
    // shared connection handle at the redirect's server, and the rules
    // (how many, never to plain http) are ours.
    DWORD disable = WINHTTP_DISABLE_REDIRECTS;
    ::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&watch);
    ::WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    ::WinHttpSetStatusCallback(request, noteProgress,
                               WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER | WINHTTP_CALLBACK_FLAG_RECEIVE_RESPONSE, 0);
}

constexpr const wchar_t* ACCEPT_ENCODING = L"Accept-Encoding: gzip, deflate";

// Sends one GET on `connection` and waits for the response head. Null (and
// `error`) when no response arrived. A kept-alive connection that the server
// had closed gives no byte at all; that request is sent once more on a fresh
// connection, as the server never saw it (Wine's WinHTTP does not do this).
HINTERNET openResponse(HINTERNET connection, const Place& place, const RequestRules& rules, Clock::time_point deadline,
                       DWORD& error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        HINTERNET request = ::WinHttpOpenRequest(connection, L"GET", place.target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                 WINHTTP_DEFAULT_ACCEPT_TYPES, place.secure ? WINHTTP_FLAG_SECURE : 0);
        if (!request) {
            error = ::GetLastError();
            return nullptr;
        }
        Watch watch;
        setRequestOptions(request, rules, deadline, watch);
        // Answers are decoded here (body_decoding.cpp), whatever the service
        // can do, so a coding the server sends unasked is still read or named.
        if (::WinHttpSendRequest(request, ACCEPT_ENCODING, static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            ::WinHttpReceiveResponse(request, nullptr))
            return request;
        error = ::GetLastError();
        ::WinHttpCloseHandle(request);
        if (watch.newConnection || watch.headBytes > 0 || timedOut(error) || error == ERROR_WINHTTP_NAME_NOT_RESOLVED)
            break;
    }
    return nullptr;
}

// The status code of a received response, 0 when unreadable.
DWORD statusOf(HINTERNET request) {
    DWORD code = 0;
    DWORD size = sizeof code;
    ::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                          &code, &size, WINHTTP_NO_HEADER_INDEX);
    return code;
}

// The Location of a redirect; false when the response is none.
bool locationOf(HINTERNET request, DWORD code, std::wstring& location) {
    if (code != 301 && code != 302 && code != 303 && code != 307 && code != 308) return false;
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &size, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return false;
    location.assign(size / sizeof(wchar_t) + 1, L'\0');
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location.data(), &size,
                               WINHTTP_NO_HEADER_INDEX))
        return false;
    location.resize(size / sizeof(wchar_t));
    return !location.empty();
}

// The length of the body as sent, as the server announced it; -1 when none.
int64_t announcedLength(HINTERNET request) {
    wchar_t length[32];
    DWORD size = sizeof length;
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length, &size,
                               WINHTTP_NO_HEADER_INDEX))
        return -1;
    return std::wcstoll(length, nullptr, 10);
}

// The answer's Content-Encoding, every header of it as one list (codings
// are ASCII); empty when none.
std::string encodingOf(HINTERNET request) {
    std::string encoding;
    for (DWORD index = 0;;) {
        DWORD size = 0;
        DWORD at = index;
        ::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX,
                              WINHTTP_NO_OUTPUT_BUFFER, &size, &at);
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return encoding;
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_ENCODING, WINHTTP_HEADER_NAME_BY_INDEX, value.data(),
                                   &size, &index))
            return encoding;
        if (!encoding.empty()) encoding += ',';
        for (DWORD i = 0; i < size / sizeof(wchar_t); ++i) encoding += static_cast<char>(value[i]);
    }
}

enum class Broken {
    NONE,
    TOO_LARGE,
    TOO_SLOW,
    SENDING_TOO_SLOWLY,
    UNDECODABLE,
    TOO_MANY_REDIRECTS,
    INSECURE_REDIRECT,
    CANCELLED
};

// One request's clock: the overall deadline, the low-speed rule and the
// pilot's Cancel, asked between the blocking calls.
struct RequestClock {
    Clock::time_point deadline;
    SpeedWatch speed;
    const std::atomic<bool>* cancel = nullptr;
    int64_t slowRate = 0;

    // Broken::NONE while the request may go on, `received` bytes having arrived.
    Broken verdict(int64_t received) {
        const auto now = Clock::now();
        if (cancel && cancel->load()) return Broken::CANCELLED;
        if (now > deadline) return Broken::TOO_SLOW;
        if (speed.tooSlow(received, now, slowRate)) return Broken::SENDING_TOO_SLOWLY;
        return Broken::NONE;
    }
};

constexpr std::chrono::milliseconds PROGRESS_INTERVAL{100};

// The decoding verdict as the request's broken rule.
Broken brokenBy(BodyDecoding decoding) {
    if (decoding == BodyDecoding::TOO_LARGE) return Broken::TOO_LARGE;
    if (decoding == BodyDecoding::UNREADABLE) return Broken::UNDECODABLE;
    return Broken::NONE;
}

// Hands the bytes as sent on: to `body` (decoded once complete), or to the
// rules' sink through a decoder made at the first bytes. False when the
// decoder or the sink stops the body.
struct BodyTaker {
    const RequestRules& rules;
    const std::string& encoding;
    std::string& body;
    bool taken;  // a body the caller takes; an error page is dropped as it is
    std::unique_ptr<BodyDecoder> decoder;

    bool take(const char* data, size_t size, Broken& broken) {
        if (!rules.sink) {
            body.append(data, size);
            return true;
        }
        if (!decoder) decoder = std::make_unique<BodyDecoder>(encoding, rules.limits.maxBytes, rules.sink);
        if (decoder->feed(data, size)) return true;
        broken = brokenBy(decoder->result());
        return false;
    }

    // After the last bytes: the body decoded in place, or the sink's
    // decoder told that nothing more comes (no body at all is complete).
    bool finish(Broken& broken) {
        BodyDecoding decoding = BodyDecoding::DECODED;
        if (!rules.sink && taken)
            decoding = decodeBody(encoding, body, rules.limits.maxBytes);
        else if (!rules.sink)
            return true;
        else if (decoder)
            decoding = decoder->finish();
        else
            decoding = BodyDecoder(encoding, rules.limits.maxBytes, rules.sink).finish();
        broken = brokenBy(decoding);
        return decoding == BodyDecoding::DECODED;
    }
};

// Reads the whole body into `body` or the rules' sink, counting it as sent
// against the cap as it arrives (the decoder holds the decoded bytes to the
// same cap), and asking the clock between reads. False (and an empty body)
// when a read fails, a rule is broken, the body cannot be decoded, the sink
// refuses, or the connection ends before the announced length (some WinHTTP
// versions report that as a normal end).
bool readBody(HINTERNET request, DWORD code, const RequestRules& rules, RequestClock& clock, std::string& body,
              Broken& broken) {
    const int64_t expected = announcedLength(request);
    const std::string encoding = encodingOf(request);
    BodyTaker taker{rules, encoding, body, code >= 200 && code <= 299, nullptr};
    auto lastReport = Clock::now();
    int64_t got = 0;
    int64_t reported = -1;
    for (;;) {
        DWORD available = 0;
        const bool readable = ::WinHttpQueryDataAvailable(request, &available) != 0;
        const auto now = Clock::now();
        broken = clock.verdict(got);
        if (broken != Broken::NONE) break;
        if (!readable) break;
        if (available == 0) {
            if (expected >= 0 && got != expected) break;
            if (!taker.finish(broken)) break;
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
        if (!taker.take(chunk.data(), read, broken)) break;
        got += read;
        if (rules.progress && got != reported && now - lastReport >= PROGRESS_INTERVAL) {
            reported = got;
            lastReport = now;
            rules.progress(reported, expected);
        }
    }
    body.clear();
    return false;
}

// A connection of one request's own, to a server a redirect named; closed
// with the request.
HINTERNET openDetour(const Place& place) {
    std::lock_guard<std::mutex> lock(httpMutex);
    if (!session) return nullptr;
    return ::WinHttpConnect(session, widened(place.host).c_str(), static_cast<INTERNET_PORT>(place.port), 0);
}

}  // namespace

bool requestOnce(const ServerEndpoint& server, const std::string& path, const RequestRules& rules, std::string& body,
                 int* status, bool& received, std::string& failure) {
    received = false;
    const auto start = Clock::now();
    const auto deadline = std::min(start + std::chrono::milliseconds(rules.limits.deadlineMs), rules.bounds.endBy);
    RequestClock clock{deadline, SpeedWatch(rules.limits.slowWindowMs, start), rules.bounds.cancel};
    CachedConnection* connection = takeConnection(server);
    if (!connection) return false;

    const Place origin{server.port == 443, server.host, static_cast<int>(server.port), requestTarget(path)};
    Place place = origin;
    HINTERNET detour = nullptr;
    HINTERNET request = nullptr;
    DWORD code = 0;
    DWORD error = 0;
    Broken broken = Broken::NONE;
    for (int redirects = 0;; ++redirects) {
        const bool home = place.host == origin.host && place.port == origin.port;
        if (!home) {
            if (detour) ::WinHttpCloseHandle(detour);
            detour = openDetour(place);
        }
        request = (home || detour) ? openResponse(home ? connection->handle : detour, place, rules, deadline, error)
                                   : nullptr;
        received = request != nullptr;
        if (!request) {
            if (timedOut(error)) broken = clock.verdict(0);
            break;
        }
        code = statusOf(request);
        std::wstring location;
        if (!locationOf(request, code, location)) break;
        Place next;
        // Never from an encrypted address to a plain one (nor to another scheme).
        const bool refused = !redirectPlace(location, place, next) || (origin.secure && !next.secure);
        if (refused && origin.secure) broken = Broken::INSECURE_REDIRECT;
        if (!refused && redirects == MAX_REDIRECTS) broken = Broken::TOO_MANY_REDIRECTS;
        ::WinHttpCloseHandle(request);
        request = nullptr;
        if (refused || broken != Broken::NONE) break;
        place = next;
    }
    if (received && status) *status = static_cast<int>(code);
    const bool whole = request && readBody(request, code, rules, clock, body, broken);
    const auto allowed = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start).count();
    if (broken == Broken::TOO_LARGE) failure = tooLargeMessage(server.host, rules.limits.maxBytes);
    if (broken == Broken::TOO_SLOW) failure = tooSlowMessage(server.host, static_cast<int>(allowed));
    if (broken == Broken::SENDING_TOO_SLOWLY) failure = sendingTooSlowlyMessage(server.host, clock.slowRate);
    if (broken == Broken::UNDECODABLE) failure = undecodableMessage(server.host, encodingOf(request));
    if (broken == Broken::CANCELLED) failure = REQUEST_CANCELLED_TEXT;
    if (broken == Broken::TOO_MANY_REDIRECTS) failure = tooManyRedirectsMessage(server.host);
    if (broken == Broken::INSECURE_REDIRECT) failure = insecureRedirectMessage(server.host);
    if (request) ::WinHttpCloseHandle(request);
    if (detour) ::WinHttpCloseHandle(detour);
    releaseConnection(connection, !whole);
    return whole && code >= 200 && code <= 299;
}

std::vector<CachedConnectionInfo> connectionCacheSnapshot() {
    std::lock_guard<std::mutex> lock(httpMutex);
    return connectionCache.snapshot();
}

bool setHttpCaFileForTests(const std::string&) {
    // WinHTTP trusts only the system's certificate store; a test authority
    // has to be installed there. Verification itself stays on either way.
    return false;
}

}  // namespace varonel
