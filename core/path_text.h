#pragma once
// Small conversions of path texts. Inside the launcher paths use "/";
// backslashes coming from the system or from files are turned into "/".
#include <string>

namespace varonel {

// Every "\" turned into "/".
std::string forwardSlashes(std::string path);

// forwardSlashes, plus a "/" at the end unless the text is empty or has one.
std::string withTrailingSlash(std::string folder);

// Trailing "/" removed while the text is longer than one character.
std::string withoutTrailingSlashes(std::string folder);

// ASCII letters lower-cased; other bytes kept.
std::string asciiLower(std::string text);

// True when the text holds a NUL byte. The system reads a path only up to
// its first NUL, so such a path names another file than the one meant (a
// backup name "P\0.varonel-orig" names P itself): it names no file at all.
bool holdsNulByte(const std::string& text);

// The path as a log line may show it: each control byte (a NUL above all,
// which would end the line early) written as \xNN.
std::string shownPath(const std::string& path);

}  // namespace varonel
