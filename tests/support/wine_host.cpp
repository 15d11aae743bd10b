/*
 * Maps a path on Wine's Z: drive to the host path, e.g. "Z:/tmp/x" to "/tmp/x".
 */
#include "tests/support/wine_host.h"

namespace varonel {

std::string hostPath(const std::string& path) {
    if (path.size() >= 3 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' && path[2] == '/')
        return path.substr(2);
    return path;
}

}  // namespace varonel
