#pragma once
// The program's arguments in UTF-8, the program's name first. On Windows they
// are read from the system's UTF-16 command line, whatever the code page; the
// platform files implement it.
#include <string>
#include <vector>

namespace varonel {

std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace varonel
