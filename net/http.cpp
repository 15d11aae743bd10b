// The retry rules on top of one request; the same for every back end.
#include "net/http.h"

bool httpGet(const ServerEndpoint& server, const std::string& path, std::string& body, int* status) {
    body.clear();
    if (status) *status = 0;
    bool received = false;
    bool ok = requestOnce(server, path, 0, body, status, received);
    if (received) return ok;
    // Only a server we could not reach gets a second chance; an answer is final.
    body.clear();
    return requestOnce(server, path, 0, body, status, received);
}

bool httpDownload(const ServerEndpoint& server, const std::string& path, std::string& body,
                  int receiveTimeoutSeconds, bool retry) {
    body.clear();
    bool received = false;
    const int timeoutMs = receiveTimeoutSeconds * 1000;
    bool ok = requestOnce(server, path, timeoutMs, body, nullptr, received);
    if (received || !retry) return ok;
    body.clear();
    return requestOnce(server, path, timeoutMs, body, nullptr, received);
}
