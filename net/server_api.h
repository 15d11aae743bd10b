#pragma once
// The launcher's side of the maker's server: request paths, the JSON answers
// read into plain results, and the version comparison.
//
// Every fetch takes the server first and returns true on success, or false
// with a one-line message. No exception leaves a reader.
//
// "FTG" is the server's word for a taxi network: the published network of
// taxiway centrelines of one airport (the canonical one, or a publisher's own
// drawn on that publisher's map), as the /api/ftg/ endpoints serve it. Only
// the names tied to those endpoints say FTG (FtgNetwork, fetchFtgAirports,
// fetchFtgNetwork); everywhere else the launcher calls it a taxi network.
#include <set>
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "engine/apt_dat.h"
#include "net/http.h"

namespace varonel {

// The plugin's name in the version request (launcher builds are named per
// system, next to the installers).
inline constexpr const char* PLUGIN_PLATFORM = "xplane";

// Joins the two texts of a two-part key (airport and publisher).
inline constexpr char KEY_SEPARATOR = '\x1F';

struct VersionInfo {
    std::string version;  // such as 1.0.2
    std::string url;      // where the package or build is downloaded
    std::string sig;      // base64 Ed25519 signature of the download, by the maker's release key
};

// The taxi network of one airport.
struct FtgNetwork {
    std::vector<std::vector<LatLon>> runs;  // one polyline per usable edge, in order
    bool available = false;
    bool publisherGeometry = false;  // drawn on the publisher's own map
    std::string pubRev;              // the publisher map revision it belongs to
};

// Keeps ASCII letters, digits and - . _ ~; every other byte becomes %XX.
std::string percentEscape(const std::string& text);

// The published version of a component ("xplane", or a launcher build's platform).
bool fetchVersionInfo(const ServerEndpoint& server, const std::string& platform, VersionInfo& out,
                      std::string& message);

// True when version text a is newer than b: the first three runs of digits
// are compared as numbers, missing ones count as 0, the rest is ignored.
bool isNewerVersion(const std::string& a, const std::string& b);

// A version the launcher acts on (downloads, file names, signed statements):
// runs of ASCII digits joined by single dots, such as 1.4.0, at most
// MAX_VERSION_LENGTH bytes.
inline constexpr size_t MAX_VERSION_LENGTH = 32;
bool isVersionNumber(const std::string& text);

// The publishers whose maps are known for an airport, in the server's order.
bool fetchPublishers(const ServerEndpoint& server, const std::string& icao, std::vector<std::string>& names,
                     std::string& message);

// The airports with a published taxi network: their codes, and a pair key
// (code, KEY_SEPARATOR, publisher or empty) per entry.
bool fetchFtgAirports(const ServerEndpoint& server, std::set<std::string>& icaos, std::set<std::string>& pairKeys,
                      std::string& message, const RequestBounds& bounds = {});

// The taxi network of one airport (the publisher's own with a publisher).
// True when none is published, or when at least one run was read; false with
// an empty message when one is published but no edge gave a run.
bool fetchFtgNetwork(const ServerEndpoint& server, const std::string& icao, const std::string& publisher,
                     FtgNetwork& network, std::string& message, const RequestBounds& bounds = {});

// The readers behind the fetches: one answer's body, as it arrived, read into
// the same results with the same messages.
bool readVersionAnswer(const std::string& body, const std::string& platform, VersionInfo& out,
                       std::string& message);
bool readPublishersAnswer(const std::string& body, const std::string& icao, std::vector<std::string>& names,
                          std::string& message);
bool readFtgAirportsAnswer(const std::string& body, std::set<std::string>& icaos, std::set<std::string>& pairKeys,
                           std::string& message);
bool readFtgNetworkAnswer(const std::string& body, const std::string& icao, FtgNetwork& network,
                          std::string& message);

}  // namespace varonel
