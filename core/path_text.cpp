/*
 * Small text helpers for paths: slash normalising, ASCII lower-casing, NUL detection, and a
 * printable form for logs.
 */
#include "core/path_text.h"

#include <cstdio>

namespace varonel {

std::string forwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string withTrailingSlash(std::string folder) {
    folder = forwardSlashes(std::move(folder));
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string withoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool holdsNulByte(const std::string& text) { return text.find('\0') != std::string::npos; }

std::string shownPath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass unchanged, so UTF-8 names stay readable.
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escaped[5];
        // Five bytes hold the four characters of the escape plus the terminator.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += escaped;
    }
    return out;
}

}  // namespace varonel
