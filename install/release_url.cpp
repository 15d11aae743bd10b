/*
 * Turns a published download url into a path on the server in use, refusing an http url that does
 * not name the maker's server.
 */
#include "install/release_url.h"

#include "core/shared_types.h"

namespace varonel {

bool downloadPathOnServer(const std::string& url, std::string& path) {
    if (url.compare(0, 4, "http") != 0) {
        path = url;
        return true;
    }
    const size_t scheme = url.find("://");
    const size_t slash = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    // Also false when nothing follows the host, since no path can be taken from it.
    if (slash == std::string::npos || url.find(defaultServerHost) == std::string::npos) return false;
    path = url.substr(slash);
    return true;
}

}  // namespace varonel
