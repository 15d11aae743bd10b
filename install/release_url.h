#pragma once
// Where a published download (plugin package, launcher build) is fetched
// from: always the server in use, at the path its url names.
#include <string>

namespace varonel {

// The longest wait for data of a download (not for the whole transfer).
inline constexpr int DOWNLOAD_TIMEOUT_SECONDS = 600;

// A url beginning with "http" must contain defaultServerHost somewhere and a
// "/" after its "://"; the path is the url from that "/" on. Any other url is
// the path as it is. False when the url is off the maker's server.
bool downloadPathOnServer(const std::string& url, std::string& path);

}  // namespace varonel
