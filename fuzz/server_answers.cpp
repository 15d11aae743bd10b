// Every answer of the maker's server, each body read by all four readers
// (version, publishers, airports with a network, one network).
#include "net/server_api.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string message;
    VersionInfo version;
    readVersionAnswer(body, PLUGIN_PLATFORM, version, message);
    if (!version.version.empty()) isNewerVersion(version.version, "1.0.2");
    std::vector<std::string> names;
    readPublishersAnswer(body, "LOWI", names, message);
    std::set<std::string> icaos;
    std::set<std::string> pairKeys;
    readFtgAirportsAnswer(body, icaos, pairKeys, message);
    FtgNetwork network;
    readFtgNetworkAnswer(body, "EDDM", network, message);
    return 0;
}
