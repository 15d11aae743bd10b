#pragma once
// Small conversions of path texts. Inside the launcher paths use "/";
// backslashes coming from the system or from files are turned into "/".
#include <string>

// Every "\" turned into "/".
std::string forwardSlashes(std::string path);

// forwardSlashes, plus a "/" at the end unless the text is empty or has one.
std::string withTrailingSlash(std::string folder);

// Trailing "/" removed while the text is longer than one character.
std::string withoutTrailingSlashes(std::string folder);

// ASCII letters lower-cased; other bytes kept.
std::string asciiLower(std::string text);
