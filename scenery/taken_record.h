#pragma once
// vrn_taken.json in the plugin folder: every run of lights the pass darkened,
// per airport, so the companion plugin can light them again. The plugin reads
// it; the launcher never does.
#include <string>

#include "engine/airport_cutter.h"

namespace varonel {

inline constexpr const char* TAKEN_RECORD_FILE_NAME = "vrn_taken.json";

// Coordinates rounded to seven decimals, halves away from zero.
double roundCoordinate(double value);

// Replaces the record with the runs (compact JSON, sorted keys) through a
// flushed temporary file, so the plugin never meets half of one. True when the
// whole record is in place.
bool writeTakenRecord(const std::string& pluginFolder, const std::string& mapRevision, const TakenRuns& takenRuns);

}  // namespace varonel
