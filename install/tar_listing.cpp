/*
 * Checks a zip archive before tar unpacks it, using only tar's own listings. parseTarListing pairs
 * each line of the verbose listing (type letter and size) with the line at the same position in
 * the names-only listing, undoing tar's escapes in the name. tarRefusal then walks those entries
 * in order and returns the first reason to refuse, or an empty string. Lines are matched by
 * position alone, so both listings must come from the same archive in the same order.
 */
#include "install/tar_listing.h"

#include <sstream>

namespace varonel {

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing carriage return is dropped so CRLF output parses like LF, and blank lines are
        // skipped so a final newline adds no entry; both listings are filtered alike, keeping
        // their counts comparable.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// A name as tar lists it, back to its bytes: tar writes a backslash as two,
// control characters as \n, \t (and the like) and other unprintable bytes
// as three octal digits.
std::string unescapedName(const std::string& listed) {
    std::string name;
    for (size_t i = 0; i < listed.size(); ++i) {
        const char c = listed[i];
        const char next = i + 1 < listed.size() ? listed[i + 1] : '\0';
        const auto octal = [&listed](size_t at) { return at < listed.size() && listed[at] >= '0' && listed[at] <= '7'; };
        if (c != '\\') {
            name += c;
        } else if (next == '\\') {
            name += '\\';
            ++i;
        } else if (octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            // Three octal digits become one byte: "\101" gives 1*64 + 0*8 + 1 = 65.
            name += static_cast<char>(((listed[i + 1] - '0') << 6) | ((listed[i + 2] - '0') << 3) | (listed[i + 3] - '0'));
            i += 3;
        } else if (next != '\0' && std::string("abfnrtv").find(next) != std::string::npos) {
            // The letter's position in "abfnrtv" picks the control character at the same position;
            // for example "\t" is at index 5, which gives a tab.
            name += "\a\b\f\n\r\t\v"[std::string("abfnrtv").find(next)];
            ++i;
        } else {
            name += c;  // not one of tar's escapes: the byte itself
        }
    }
    return name;
}

bool isAbsolute(const std::string& name) {
    // A colon as the second character catches drive-letter names such as "C:x". tarRefusal rejects
    // empty names first, so name[0] always exists here.
    return name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':');
}

bool stepsOutside(const std::string& name) {
    size_t start = 0;
    // Both kinds of separator split the name. Only a component of exactly "..", in any position,
    // counts: "a/../b" yields "a", then ".." and returns true, while "..a" or "a.." do not.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool parseTarListing(const std::string& verbose, const std::string& names, std::vector<TarEntry>& entries) {
    entries.clear();
    const std::vector<std::string> details = linesOf(verbose);
    const std::vector<std::string> plain = linesOf(names);
    // Different line counts mean the lines cannot be paired by position, so the whole listing is
    // rejected and entries stays empty.
    if (details.size() != plain.size()) return false;
    for (size_t i = 0; i < details.size(); ++i) {
        // mode, links, owner, group, size, then the date and the name.
        std::istringstream fields(details[i]);
        std::string mode, links, owner, group, size;
        if (!(fields >> mode >> links >> owner >> group >> size) || mode.empty()) return false;
        TarEntry entry;
        entry.name = unescapedName(plain[i]);
        entry.type = mode[0];
        // A device lists "major,minor" instead of a size; it is refused by its type.
        entry.size = size.find_first_not_of("0123456789") == std::string::npos ? std::stoll(size) : 0;
        entries.push_back(entry);
    }
    return true;
}

std::string tarRefusal(const std::vector<TarEntry>& entries, const UnpackLimits& limits) {
    int count = 0;
    int64_t total = 0;
    for (const TarEntry& entry : entries) {
        // The count is tested before anything else about the entry, so exactly maxEntries entries
        // pass and the next one is refused.
        if (++count > limits.maxEntries) return "it holds more than " + std::to_string(limits.maxEntries) + " entries";
        const std::string& name = entry.name;
        if (name.empty()) return "an entry has no name";
        if (name.find('\0') != std::string::npos) return "an entry's name holds a NUL byte";
        if (isAbsolute(name)) return name + " has an absolute path";
        if (stepsOutside(name)) return name + " points outside the folder";
        if (name.find('\\') != std::string::npos) return name + " holds a backslash";
        if (entry.type == 'l' || entry.type == 'h') return name + " is a link";
        if (entry.type != '-' && entry.type != 'd') return name + " is a device or pipe";
        // The running total is tested after each entry, so the refusal comes at the first entry
        // whose listed size pushes it past maxTotalBytes.
        total += entry.size;
        if (total > limits.maxTotalBytes)
            return "it would unpack to more than " + std::to_string(limits.maxTotalBytes) + " bytes";
    }
    return {};
}

}  // namespace varonel
