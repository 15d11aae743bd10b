#pragma once
// A symbolic link to a folder, for the tests of what the launcher does with
// a link where it expects a folder of its own.
#include <string>

namespace varonel {

// Makes `link` a symbolic link to the folder `target`. On Windows, where a
// link needs a privilege, the host makes it when the tests run under Wine
// (which shows it as a plain folder). False when no link could be made.
bool makeFolderLink(const std::string& target, const std::string& link);

}  // namespace varonel
