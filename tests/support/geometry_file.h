#pragma once
// Reads a light geometry document from a file (as varonel-gen-aptdat writes
// it), for test helpers and benchmarks that run real cuts. Header-only, so a
// benchmark can use it without linking the test support library.
#include <string>

#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "engine/geometry_db.h"

namespace varonel {

inline bool loadGeometryFile(const std::string& path, GeometryDb& out) {
    std::string text;
    return readWholeFile(path, text) && readGeometryDb(nlohmann::json::parse(text, nullptr, false), out);
}

}  // namespace varonel
