#pragma once
// Paths and identifiers are bytes (the system's narrow strings); the JSON we
// write must be valid UTF-8. Text that is valid UTF-8 is stored as it is.
// Every other byte of 0x80 or more is stored as one code point of the last
// private-use block, U+10FF80 to U+10FFFF (byte + U+10FF00); a valid sequence
// that already lies in that range is stored byte by byte the same way, so
// every byte string comes back exactly.
#include <string>

namespace varonel {

std::string toJsonText(const std::string& bytes);
std::string fromJsonText(const std::string& text);

}  // namespace varonel
