#pragma once
// An X-Plane 12 installation for the tests that start or watch the simulator.
#include <filesystem>
#include <string>

#include "tests/support/programs.h"
#include "tests/support/temp_folder.h"
#include "xplane/xplane_launch.h"

namespace varonel {

// An installation whose name has capitals, so the check must lower-case it.
struct SimFolder {
    TempFolder tmp;
    std::string root = tmp / "X-Plane 12/";

    SimFolder() { tmp.write("X-Plane 12/Resources/version.txt", "12.1.0"); }

    // A program that keeps running from inside the installation for a moment.
    std::string copySleep(const std::string& relative) const {
        namespace fs = std::filesystem;
        std::string target = root + relative;
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(sleepProgram(), target);
        fs::permissions(target, fs::perms::owner_all);
        return target;
    }

    void writeScript(const std::string& body) const {
        namespace fs = std::filesystem;
        std::string exe = tmp.write("X-Plane 12/" + std::string(XPLANE_EXECUTABLE), "#!/bin/sh\n" + body + "\n");
        fs::permissions(exe, fs::perms::owner_all);
    }
};

}  // namespace varonel
