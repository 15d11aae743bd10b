#pragma once
// Writing a file without ever leaving half of it: new content goes to a
// sibling ".varonel-part" file, is flushed to disk and renamed over the target
// in one step. A failure deletes the temporary file and leaves the target.
#include <string>

#include "core/durable_file.h"

namespace varonel {

// True when dst now holds an exact copy of src.
bool copyFileSafely(const std::string& src, const std::string& dst);

// True when `path` now holds exactly `text`.
bool writeFileSafely(const std::string& path, const std::string& text);

// Makes `dst` (which must not exist) hold the bytes of `src`: a hard link when
// the file system allows one, else a safe copy. Never replaces an existing dst.
bool linkOrCopy(const std::string& src, const std::string& dst);

// True when both files exist, have the same size and the same bytes.
bool sameFileContent(const std::string& a, const std::string& b);

}  // namespace varonel
