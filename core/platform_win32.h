#pragma once
// What the Windows flavour's two platform files share.
#include <string>
#include <vector>

namespace varonel {

// The command line that hands `arguments` to a program unchanged through the
// C runtime's parser; the program path gets "\" separators.
std::string commandLineOf(const std::vector<std::string>& arguments);

// The system's UTF-16 from our UTF-8 (a text that is not UTF-8 is read in the
// system's code page) and back.
std::wstring wideText(const std::string& utf8);
std::string utf8Text(const std::wstring& wide);

}  // namespace varonel
