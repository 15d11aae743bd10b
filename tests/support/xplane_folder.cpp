/*
 * Builds a fake X-Plane installation inside a TempFolder. The scenery_packs.ini lines are kept in
 * iniLines, and the whole ini is rewritten from them after each change, so the file on disk
 * follows that vector. The constructor writes an ini that has only the header.
 */
#include "tests/support/xplane_folder.h"

#include "core/platform.h"

namespace varonel {

XPlaneFolder::XPlaneFolder() { writeIni(); }

std::string XPlaneFolder::pluginFolder() const {
    std::string folder = temp / "Resources/plugins/Varonel";
    createFolders(folder);
    return folder;
}

std::string XPlaneFolder::globalAptDat() const {
    return temp / "Global Scenery/Global Airports/Earth nav data/apt.dat";
}

std::string XPlaneFolder::writeGlobal(const std::string& content) const {
    return temp.write("Global Scenery/Global Airports/Earth nav data/apt.dat", content);
}

std::string XPlaneFolder::addPack(const std::string& name, const std::string& aptDat) {
    // The pack's line goes into the ini before its apt.dat is written. Packs are listed in the
    // order they were added.
    addIniLine("SCENERY_PACK Custom Scenery/" + name + "/");
    return temp.write("Custom Scenery/" + name + "/Earth nav data/apt.dat", aptDat);
}

void XPlaneFolder::addIniLine(const std::string& line) {
    iniLines.push_back(line);
    writeIni();
}

void XPlaneFolder::writeIni() const {
    // After the fixed header comes one line per entry. With one pack "X" the file ends with
    // "SCENERY_PACK Custom Scenery/X/\n".
    std::string text = "I\n1000 Version\nSCENERY\n\n";
    for (const std::string& line : iniLines) text += line + "\n";
    temp.write("Custom Scenery/scenery_packs.ini", text);
}

}  // namespace varonel
