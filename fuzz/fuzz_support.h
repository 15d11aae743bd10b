#pragma once
// What the fuzz targets share: a scratch folder of their own for the readers
// that take a file, and the input cut into parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varonel {

// A folder only this process uses, ending with "/"; removed at exit.
const std::string& scratchFolder();

// Writes the text to the path, creating its folders. Aborts when it cannot:
// a target that silently reads nothing would fuzz nothing.
void putFile(const std::string& path, const std::string& text);

// The input cut at the first `parts - 1` NUL bytes; missing parts are empty.
std::vector<std::string> splitInput(const uint8_t* data, size_t size, size_t parts);

// Stops the run with a message: a property of the reader does not hold.
[[noreturn]] void fail(const char* what);

}  // namespace varonel
