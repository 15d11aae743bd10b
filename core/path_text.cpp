#include "core/path_text.h"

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
