#pragma once
// Content decoding of an answer body received whole (the libcurl flavour):
// one pass over the whole buffer is several times faster than decoding as
// the bytes arrive, and the geometry database is decoded before every pass.
#include <cstdint>
#include <string>
#include <string_view>

enum class BodyDecoding { DECODED, TOO_LARGE, UNREADABLE };

// Decodes `body`, sent with the Content-Encoding `encoding`, in place:
// "gzip" (or "x-gzip"), "deflate" (zlib or raw), a list of them applied in
// order; nothing for none or "identity". TOO_LARGE when the decoded body
// would pass `maxBytes` (a gzip body whose trailer says so is only counted,
// never held), UNREADABLE for a broken stream or an unknown coding; `body`
// is then empty.
BodyDecoding decodeBody(std::string_view encoding, std::string& body, int64_t maxBytes);
