#pragma once
// The launcher's HTTP client: synchronous GET requests to the maker's server.
//
// One process-wide session, a cache of connections keyed by host and port,
// fixed time-outs, gzip/deflate decoding and one retry when the server could
// not be reached at all. It knows nothing of JSON or of the endpoints. TLS is
// spoken exactly when the port is 443, always with certificate and host-name
// verification. The user's proxy settings apply (on Linux: the usual proxy
// environment variables).
#include <string>
#include <vector>

#include "core/app_state.h"

inline constexpr const char* HTTP_USER_AGENT = "Varonel/1.0";
inline constexpr int RESOLVE_TIMEOUT_MS = 2000;
inline constexpr int CONNECT_TIMEOUT_MS = 2000;
inline constexpr int RECEIVE_TIMEOUT_MS = 4000;

// One GET of `path` (the request target with its query string). The decoded
// body is appended to `body`, so callers empty it first. `received` tells
// whether a response arrived at all; the result (ok) is true when it did,
// its status is 200..299 and its whole body was read. A body that fails
// half-way leaves `body` empty. `status` (when given) gets the status code of
// a response that arrived. `receiveTimeoutMs` above 0 replaces the session's
// receive time-out: the longest wait for data, not for the whole transfer.
bool requestOnce(const ServerEndpoint& server, const std::string& path, int receiveTimeoutMs,
                 std::string& body, int* status, bool& received);

// GET for the JSON endpoints: empties body, sets *status to 0, and retries
// once when no response arrived. A response with any status is final.
bool httpGet(const ServerEndpoint& server, const std::string& path, std::string& body, int* status);

// GET for large downloads with its own receive time-out; retries once (when
// `retry`) when no response arrived.
bool httpDownload(const ServerEndpoint& server, const std::string& path, std::string& body,
                  int receiveTimeoutSeconds, bool retry);

// What the connection cache holds now, oldest first (for diagnostics and tests).
struct CachedConnectionInfo {
    std::string host;
    int port = 0;
    int users = 0;
    bool alive = false;
};
std::vector<CachedConnectionInfo> connectionCacheSnapshot();

// Tests only: trusts the certificates in `path` in addition to the system's
// own. Verification itself always stays on. False when a file cannot be read.
bool setHttpCaFileForTests(const std::string& path);
