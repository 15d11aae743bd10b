/*
 * Makes a folder symlink through std::filesystem. On Windows, if that fails, it has the host's
 * /bin/ln make the link and then polls until the link appears.
 */
#include "tests/support/folder_link.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/platform.h"
#include "tests/support/wine_host.h"

namespace varonel {

bool makeFolderLink(const std::string& target, const std::string& link) {
    std::error_code error;
    std::filesystem::create_directory_symlink(target, link, error);
    if (!error) return true;
#ifdef _WIN32
    // Wine starts a host program but gives no handle to wait on.
    if (!startProgram({"/bin/ln", "-s", hostPath(target), hostPath(link)}, "", true, NO_WAIT).started) return false;
    // Checks every 20 ms, about 250 times or 5 seconds in all. A link that never shows up gives
    // false.
    for (int waited = 0; waited < 5000; waited += 20) {
        if (fileStatus(link).exists) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
#endif
    return false;
}

}  // namespace varonel
