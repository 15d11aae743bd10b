#pragma once
// Reads the geometry database straight from the server's text. A large
// database is parsed many times faster than through a general JSON document;
// the reading rules and the result are those of readGeometryDb.
#include <string>

#include "engine/geometry_db.h"

namespace varonel {

enum class GeometryTextResult {
    READ,        // `out` holds the database
    NOT_JSON,    // the text is not a JSON document
    NO_AIRPORTS  // readable JSON, but unreadable as a database or keeping no airport
};

// On anything but READ, `out` is left as it was. Never throws. A string with
// room to spare behind its text (as a download grown in steps has) is read
// in place; otherwise the parser takes a padded copy.
GeometryTextResult readGeometryText(const std::string& text, GeometryDb& out);

}  // namespace varonel
