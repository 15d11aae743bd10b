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
// arrives, an overall deadline besides the silence time-out, and a low-speed
// rule (fewer than MIN_BYTES_PER_SECOND over a whole window gives up).
// Downloads go to their file as they arrive. Redirects are followed, at most
// MAX_REDIRECTS of them, never from https to http.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/shared_types.h"

namespace varonel {

inline constexpr const char* HTTP_USER_AGENT = "Varonel/1.0";
inline constexpr int RESOLVE_TIMEOUT_MS = 2000;
inline constexpr int CONNECT_TIMEOUT_MS = 2000;
inline constexpr int RECEIVE_TIMEOUT_MS = 4000;
inline constexpr int MAX_REDIRECTS = 10;

// The low-speed rule: an answer that brings fewer bytes than this per second,
// measured over a whole window (SLOW_WINDOW_MS, from the request's start), is
// given up. A pilot waiting to fly needs an answer within a minute.
inline constexpr int64_t MIN_BYTES_PER_SECOND = 1024;
inline constexpr int SLOW_WINDOW_MS = 30 * 1000;

// What a request expects; each kind has its own limits.
enum class AnswerKind {
    SMALL,     // version, publishers, airports list
    GEOMETRY,  // the geometry database
    NETWORK,   // the taxi network of one airport
    DOWNLOAD,  // a plugin package or a launcher build
};

struct AnswerLimits {
    int64_t maxBytes = 0;                 // decoded body size at most (and as sent)
    int deadlineMs = 0;                   // the whole request, connecting and redirects included
    int slowWindowMs = SLOW_WINDOW_MS;    // the low-speed rule's window
};

// Each near its honest size: a slow line gets through, a hostile server is
// cut off long before its answer fills the memory. The answers read as JSON
// are held whole; a download is written to its file as it arrives.
inline constexpr AnswerLimits SMALL_ANSWER_LIMITS{4LL << 20, 2 * 60 * 1000};
inline constexpr AnswerLimits GEOMETRY_LIMITS{64LL << 20, 15 * 60 * 1000};
inline constexpr AnswerLimits NETWORK_LIMITS{4LL << 20, 2 * 60 * 1000};
inline constexpr AnswerLimits DOWNLOAD_LIMITS{128LL << 20, 60 * 60 * 1000};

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

// Takes the decoded body as it arrives; false stops the transfer.
using BodySink = std::function<bool(const char* data, size_t size)>;

// What may end a request early besides its own limits: the time a series of
// requests shares (the taxi networks of one pass), and the pilot's Cancel.
struct RequestBounds {
    std::chrono::steady_clock::time_point endBy = std::chrono::steady_clock::time_point::max();
    const std::atomic<bool>* cancel = nullptr;  // set: stop at once
};

// How one request may go.
struct RequestRules {
    int receiveTimeoutMs = RECEIVE_TIMEOUT_MS;  // the longest wait for data, not for the whole transfer
    AnswerLimits limits = SMALL_ANSWER_LIMITS;
    DownloadProgress progress;  // may be empty
    BodySink sink;              // set: the body goes here instead of into `body`
    RequestBounds bounds;
};

// One GET of `path` (the request target with its query string). The decoded
// body is appended to `body` (or handed to the rules' sink), so callers empty
// it first. `received` tells whether a response arrived at all; the result
// (ok) is true when it did, its status is 200..299 and its whole body was
// read. A body that fails half-way leaves `body` empty. `status` (when given)
// gets the status code of a response that arrived (after redirects: of the
// last one). `failure` gets a line for the log when the request broke one of
// the rules (too large, too slow, not valid gzip, a refused redirect,
// cancelled); it stays empty for a plain failure (no answer, an error status,
// a broken body, a sink that refused), which the caller names in its own words.
bool requestOnce(const ServerEndpoint& server, const std::string& path, const RequestRules& rules,
                 std::string& body, int* status, bool& received, std::string& failure);

// GET for the JSON endpoints: empties body and failure, sets *status to 0,
// and retries once when no response arrived. A response with any status is
// final, as is a broken rule.
bool httpGet(const ServerEndpoint& server, const std::string& path, AnswerKind kind, std::string& body,
             int* status, std::string& failure, const RequestBounds& bounds = {});

// GET of a large download into `file`, with its own receive time-out and the
// download limits; retries once (when `retry`) when no response arrived. The
// body goes through file + PART_SUFFIX as it arrives and takes the file's
// place only once it is whole; on false nothing of it is left on disk (and
// `file` is as it was).
bool httpDownload(const ServerEndpoint& server, const std::string& path, const std::string& file,
                  int receiveTimeoutSeconds, bool retry, std::string& failure, const DownloadProgress& progress = {},
                  const RequestBounds& bounds = {});

// The log line of a broken rule, for the back ends.
std::string tooLargeMessage(const std::string& host, int64_t maxBytes);
std::string tooSlowMessage(const std::string& host, int deadlineMs);
std::string sendingTooSlowlyMessage(const std::string& host, int64_t bytesPerSecond);
std::string tooManyRedirectsMessage(const std::string& host);
std::string insecureRedirectMessage(const std::string& host);
std::string undecodableMessage(const std::string& host, const std::string& encoding);
inline constexpr const char* REQUEST_CANCELLED_TEXT = "cancelled";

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

}  // namespace varonel
