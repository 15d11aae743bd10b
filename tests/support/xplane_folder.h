#pragma once
// A throw-away X-Plane installation for tests: the global airports apt.dat,
// add-on packs with their apt.dat, the scenery_packs.ini that lists them, and
// the plugin folder.
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace varonel {

struct XPlaneFolder {
    XPlaneFolder();

    // The installation folder, ending with "/".
    std::string root() const { return temp.path() + "/"; }
    // root() + "Resources/plugins/Varonel" (created), no trailing "/".
    std::string pluginFolder() const;
    // Full path of the global airports apt.dat (not created here).
    std::string globalAptDat() const;

    // Writes the global airports apt.dat; returns its path.
    std::string writeGlobal(const std::string& content) const;
    // Writes Custom Scenery/<name>/Earth nav data/apt.dat, lists the pack in
    // scenery_packs.ini and returns the apt.dat path.
    std::string addPack(const std::string& name, const std::string& aptDat);
    // Appends a raw line to scenery_packs.ini (written with "\n").
    void addIniLine(const std::string& line);

    TempFolder temp;
    std::vector<std::string> iniLines;

private:
    void writeIni() const;
};

}  // namespace varonel
