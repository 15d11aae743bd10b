#pragma once
// A download as the tests look at it: into a file of a folder of its own,
// read back. A failed one must leave nothing in that folder.
#include <gtest/gtest.h>

#include <string>

#include "core/platform.h"
#include "net/http.h"
#include "tests/support/temp_folder.h"

namespace varonel {

inline bool downloadText(const ServerEndpoint& server, const std::string& path, std::string& body, int seconds,
                         bool retry, std::string& failure, const DownloadProgress& progress = {}) {
    TempFolder folder;
    const std::string file = folder / "download";
    const bool ok = httpDownload(server, path, file, seconds, retry, failure, progress);
    body = ok ? slurp(file) : "";
    if (!ok) {
        EXPECT_TRUE(listFolder(folder.path()).empty()) << "a failed download leaves no file";
    }
    return ok;
}

}  // namespace varonel
