/*
 * Turns any byte string into valid UTF-8 and back. toJsonText copies each well-formed sequence. It
 * replaces each stray byte, and each byte of a sequence already in the escape range, with a
 * four-byte escape. fromJsonText turns each escape back into its one byte and copies all other
 * bytes.
 */
#include "core/json_text.h"

namespace varonel {

namespace {

unsigned char byteAt(const std::string& s, size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Length of the well-formed UTF-8 sequence starting at i, or 0.
size_t sequenceLength(const std::string& s, size_t i) {
    unsigned char c = byteAt(s, i);
    unsigned char next = byteAt(s, i + 1);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return isContinuation(next) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // E0 needs a second byte of at least A0 to exclude overlong forms. ED stops at 9F to
        // exclude surrogates.
        unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        unsigned char high = c == 0xED ? 0x9F : 0xBF;
        return next >= low && next <= high && isContinuation(byteAt(s, i + 2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // F0 excludes overlong forms, and F4 stops at 8F so nothing exceeds U+10FFFF.
        unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        return next >= low && next <= high && isContinuation(byteAt(s, i + 2)) && isContinuation(byteAt(s, i + 3))
                   ? 4
                   : 0;
    }
    return 0;
}

// A four-byte sequence for a code point in U+10FF80..U+10FFFF.
bool isEscape(const std::string& s, size_t i) {
    // A third byte of BE carries the bytes 0x80 to 0xBF, and BF carries 0xC0 to 0xFF.
    return byteAt(s, i) == 0xF4 && byteAt(s, i + 1) == 0x8F && (byteAt(s, i + 2) == 0xBE || byteAt(s, i + 2) == 0xBF) &&
           isContinuation(byteAt(s, i + 3));
}

void appendEscape(std::string& out, unsigned char byte) {
    out += static_cast<char>(0xF4);
    out += static_cast<char>(0x8F);
    // Example: byte 0xC3 gives F4 8F BF 83, which is U+10FFC3. Decoding takes BF to 0xC0 and ORs
    // in 0x83 & 0x3F, giving 0xC3 back.
    out += static_cast<char>(byte >= 0xC0 ? 0xBF : 0xBE);
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

}  // namespace

std::string toJsonText(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t length = sequenceLength(bytes, i);
        if (length > 0 && !isEscape(bytes, i)) {
            out.append(bytes, i, length);
            i += length;
            continue;
        }
        // An invalid byte escapes alone and scanning resumes at the next byte. A valid sequence
        // inside the escape range has all four of its bytes escaped.
        size_t end = length > 0 ? i + length : i + 1;
        for (; i < end; ++i) appendEscape(out, byteAt(bytes, i));
    }
    return out;
}

std::string fromJsonText(const std::string& text) {
    // Every escape starts with this byte; most texts (paths) hold none.
    if (text.find('\xF4') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (isEscape(text, i)) {
            unsigned char third = byteAt(text, i + 2);
            out += static_cast<char>((third == 0xBF ? 0xC0 : 0x80) | (byteAt(text, i + 3) & 0x3F));
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace varonel
