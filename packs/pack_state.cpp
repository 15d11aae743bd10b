/*
 * Holds the shared pack state and builds the keys its outcomes are stored under.
 */
#include "packs/pack_state.h"

namespace varonel {

PackState packState;

// The separator byte keeps the two parts apart as long as neither of them holds it.
std::string packOutcomeKey(const std::string& aptDat, const std::string& airport) { return aptDat + '\x1F' + airport; }

}  // namespace varonel
