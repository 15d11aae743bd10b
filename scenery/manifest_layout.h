#pragma once
// Reading the manifest quickly when it is laid out exactly as the launcher
// saves it: the array dumped with a one-space indent and sorted keys, every
// row an object of plain ASCII strings, whole numbers, true, false and null.
// Such a text is the dump of what it holds, so each row's text can be saved
// back as it stands: no JSON document is built for it. A manifest of the
// global file holds a row for each of thousands of airports, and building a
// document for it was most of the time of a restore.
#include <string>
#include <string_view>
#include <vector>

#include "scenery/manifest.h"

namespace varonel {

// The typed rows (their `stored` left null) and each row's text as saved.
// False, with both lists cleared, when the text is laid out any other way
// (or holds a value the launcher would refuse, such as a file with a NUL
// byte); the general reader decides then.
bool readLaidOutManifest(std::string_view text, std::vector<ManifestRow>& rows, std::vector<std::string>& rowTexts);

}  // namespace varonel
