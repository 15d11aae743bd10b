#pragma once
// One airport of one installed scenery pack, with the published map chosen
// for it and how that choice was made.
#include <string>
#include <vector>

namespace varonel {

enum class MatchStatus {
    USER_PICK = 0,     // the user picked the map (empty: the base map)
    NAME_MATCH = 1,    // exactly one published map matches the pack's name
    NEEDS_PICK = 2,    // maps are published, but none or several match
    NO_ADDON_MAP = 3,  // nothing published for the airport: the base map applies
    NO_LIST = 4,       // no publisher list was had for the airport
};

struct PackAirport {
    std::string aptDat;    // the pack's apt.dat
    std::string packName;  // the pack's folder name
    std::string packKey;   // normalizeName(packName): what picks and exclusions are stored under
    std::string airport;
    std::string nameGuess;                   // publisher name read from the pack name
    std::vector<std::string> candidateMaps;  // as the server lists them
    std::string chosenMap;                   // empty: the base map (or none yet)
    MatchStatus matchStatus = MatchStatus::NO_LIST;
    bool listReceived = false;
    bool doNotSuppress = false;
};

// What a pass did with one airport of one apt.dat, for the pack list: the
// outcome travels as data, never read back from the log.
struct PackOutcome {
    std::string aptDat;
    std::string airport;
    bool darkened = false;  // claimed and cut in this file
    int lightRuns = 0;      // the runs recorded for the plugin to light again
    std::string whyNot;     // why it was left alone, when it was
};

// The map of a settled record applies as chosen; the other states leave the
// airport alone.
inline bool isSettled(MatchStatus status) {
    return status == MatchStatus::USER_PICK || status == MatchStatus::NAME_MATCH || status == MatchStatus::NO_ADDON_MAP;
}

}  // namespace varonel
