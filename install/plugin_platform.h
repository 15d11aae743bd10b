#pragma once
// What differs between the Windows and the Linux flavour of the downloads:
// where X-Plane looks for the plugin binary, which launcher build the server
// is asked for, and how a program for the system begins.
#include <string>

namespace varonel {

struct PlatformFiles {
    const char* system;
    const char* pluginBinary;      // below the plugin folder, and below the package's Varonel/
    const char* launcherPlatform;  // the version request's platform name for launcher builds
    const char* programMagic;      // the first bytes of a program built for the system
    // Said when a newer launcher is out but this copy may not replace itself.
    const char* lockedCopyText;
};

inline constexpr PlatformFiles PLATFORM_FILES[] = {
    {"windows", "win_x64/Varonel.xpl", "xplane-launcher-win", "MZ",
     "this copy is installed in a protected folder - update it by running the new version's installer."},
    {"linux", "lin_x64/Varonel.xpl", "xplane-launcher-linux", "\x7f" "ELF",
     "this copy belongs to the system's package manager, update it from there."},
};

// The entry of the system this program was built for.
constexpr const PlatformFiles& thisPlatform() {
#ifdef _WIN32
    return PLATFORM_FILES[0];
#else
    return PLATFORM_FILES[1];
#endif
}

// pluginFolder + "/" + this system's plugin binary.
inline std::string pluginBinaryPath(const std::string& pluginFolder) {
    return pluginFolder + "/" + thisPlatform().pluginBinary;
}

}  // namespace varonel
