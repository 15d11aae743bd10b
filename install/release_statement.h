#pragma once
// What the maker signs for a download: not the file's bytes alone, but a
// short statement that binds them to what the launcher relies on when it
// takes the file. A signature of the bytes alone let anyone who could answer
// the version request (a hostile server, a network attacker) publish an old
// signed build under a newer version, or one product's file as another's:
// the statement names the version answer's name (the product, and for a
// launcher build its system), the version, and the file's size and SHA-256.
//
//   varonel release
//   name xplane-launcher-win
//   version 1.0.10
//   size 8123456
//   sha256 <64 lowercase hexadecimal digits>
//
// Each line ends with a line feed; nothing else is in it.
#include <cstdint>
#include <string>

namespace varonel {

// The statement for a file of `size` bytes with this SHA-256 (lowercase hex).
std::string releaseStatement(const std::string& name, const std::string& version, int64_t size,
                             const std::string& sha256Hex);

// The statement for the file at `path`, read as a stream; false when it
// cannot be read.
bool releaseStatementOf(const std::string& path, const std::string& name, const std::string& version,
                        std::string& statement);

}  // namespace varonel
