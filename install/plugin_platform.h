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
};

inline constexpr PlatformFiles PLATFORM_FILES[] = {
    {"windows", "win_x64/Varonel.xpl", "xplane-launcher-win", "MZ"},
    {"linux", "lin_x64/Varonel.xpl", "xplane-launcher-linux", "\x7f" "ELF"},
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
