#pragma once
// The launcher's HTTP client: synchronous GET requests to the maker's server.
//
// One process-wide session, a cache of connections keyed by host and port,
// fixed time-outs, gzip/deflate decoding and one retry when the server could
// not be reached at all. It knows nothing of JSON or of the endpoints. TLS is
// spoken exactly when the port is 443, always with certificate and host-name
// verification. The user's proxy settings apply (on Linux: the usual proxy
// environment variables).
//
// A hostile or broken server cannot make a request take unbounded memory or
// time: every answer has a cap on its decoded size, checked as the body
// arrives, and an overall deadline besides the silence time-out. Redirects
// are followed, at most MAX_REDIRECTS of them, never from https to http.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/shared_types.h"

inline constexpr const char* HTTP_USER_AGENT = "Varonel/1.0";
inline constexpr int RESOLVE_TIMEOUT_MS = 2000;
inline constexpr int CONNECT_TIMEOUT_MS = 2000;
inline constexpr int RECEIVE_TIMEOUT_MS = 4000;
inline constexpr int MAX_REDIRECTS = 10;

// What a request expects; each kind has its own limits.
enum class AnswerKind {
    SMALL,     // version, publishers, airports list
    LARGE,     // the geometry database, a taxi network
    DOWNLOAD,  // a plugin package or a launcher build
};

struct AnswerLimits {
    int64_t maxBytes = 0;  // decoded body size at most
    int deadlineMs = 0;    // the whole request, connecting and redirects included
};

// Generous: a slow line gets through, a hostile server is cut off.
inline constexpr AnswerLimits SMALL_ANSWER_LIMITS{16LL << 20, 2 * 60 * 1000};
inline constexpr AnswerLimits LARGE_ANSWER_LIMITS{512LL << 20, 15 * 60 * 1000};
inline constexpr AnswerLimits DOWNLOAD_LIMITS{512LL << 20, 60 * 60 * 1000};

// The limits in force for a kind (the constants above unless a test changed them).
AnswerLimits answerLimits(AnswerKind kind);
// Tests only: replaces the limits of a kind, so a test can use short ones.
void setAnswerLimitsForTests(AnswerKind kind, const AnswerLimits& limits);
// Tests only: back to the constants above.
void resetAnswerLimitsForTests();

// Told how a download goes: bytes received so far and the whole size, or -1
// while it is not known. Called on the requesting thread, a few times a
// second at most, and once more when the body is complete.
using DownloadProgress = std::function<void(int64_t received, int64_t total)>;

// How one request may go.
struct RequestRules {
    int receiveTimeoutMs = RECEIVE_TIMEOUT_MS;  // the longest wait for data, not for the whole transfer
    AnswerLimits limits = SMALL_ANSWER_LIMITS;
    DownloadProgress progress;  // may be empty
};

// One GET of `path` (the request target with its query string). The decoded
// body is appended to `body`, so callers empty it first. `received` tells
// whether a response arrived at all; the result (ok) is true when it did,
// its status is 200..299 and its whole body was read. A body that fails
// half-way leaves `body` empty. `status` (when given) gets the status code of
// a response that arrived (after redirects: of the last one). `failure` gets
// a line for the log when the request broke one of the rules (too large, too
// slow, a refused redirect); it stays empty for a plain failure (no answer,
// an error status, a broken body), which the caller names in its own words.
bool requestOnce(const ServerEndpoint& server, const std::string& path, const RequestRules& rules,
                 std::string& body, int* status, bool& received, std::string& failure);

// GET for the JSON endpoints: empties body and failure, sets *status to 0,
// and retries once when no response arrived. A response with any status is
// final, as is a broken rule.
bool httpGet(const ServerEndpoint& server, const std::string& path, AnswerKind kind, std::string& body,
             int* status, std::string& failure);

// GET for large downloads with its own receive time-out and the download
// limits; retries once (when `retry`) when no response arrived.
bool httpDownload(const ServerEndpoint& server, const std::string& path, std::string& body,
                  int receiveTimeoutSeconds, bool retry, std::string& failure,
                  const DownloadProgress& progress = {});

// The log line of a broken rule, for the back ends.
std::string tooLargeMessage(const std::string& host, int64_t maxBytes);
std::string tooSlowMessage(const std::string& host, int deadlineMs);
std::string tooManyRedirectsMessage(const std::string& host);
std::string insecureRedirectMessage(const std::string& host);

// What the connection cache holds now, oldest first (for diagnostics and tests).
struct CachedConnectionInfo {
    std::string host;
    int port = 0;
    int users = 0;
    bool alive = false;
};
std::vector<CachedConnectionInfo> connectionCacheSnapshot();

// Tests only: trusts the certificates in `path` in addition to the system's
// own; an empty path drops them again. Verification itself always stays on.
// False when a file cannot be read.
bool setHttpCaFileForTests(const std::string& path);
