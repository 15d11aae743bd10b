#include "scenery/manifest_layout.h"

#include <cstdint>

#include "core/json_text.h"
#include "core/path_text.h"

namespace varonel {

namespace {

// Longer numbers are left to the general reader, which knows which of them a
// signed 64-bit integer holds.
constexpr size_t MAX_DIGITS = 18;

struct Cursor {
    std::string_view text;
    size_t at = 0;

    bool take(std::string_view expected) {
        if (text.substr(at, expected.size()) != expected) return false;
        at += expected.size();
        return true;
    }
    bool atEnd() const { return at == text.size(); }
};

int lowerHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A string exactly as the dump writes it, unescaped into `out`: `"` and `\`
// escaped, \b \t \n \f \r for those, \u00xx (lower case) for the other
// control characters, everything else as it is. Only ASCII is taken here.
bool takeString(Cursor& c, std::string& out) {
    if (!c.take("\"")) return false;
    out.clear();
    while (!c.atEnd()) {
        // Plain characters are taken a run at a time (paths are long).
        size_t plain = c.at;
        while (plain < c.text.size()) {
            const unsigned char ch = static_cast<unsigned char>(c.text[plain]);
            if (ch == '"' || ch == '\\' || ch < 0x20 || ch >= 0x80) break;
            ++plain;
        }
        out.append(c.text, c.at, plain - c.at);
        c.at = plain;
        if (c.atEnd()) return false;
        const unsigned char ch = static_cast<unsigned char>(c.text[c.at++]);
        if (ch == '"') return true;
        if (ch != '\\') return false;
        if (c.atEnd()) return false;
        switch (c.text[c.at++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'b': out += '\b'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'f': out += '\f'; break;
            case 'r': out += '\r'; break;
            case 'u': {
                if (!c.take("00") || c.at + 2 > c.text.size()) return false;
                const int high = lowerHexDigit(c.text[c.at]);
                const int low = lowerHexDigit(c.text[c.at + 1]);
                c.at += 2;
                if (high < 0 || low < 0) return false;
                const int value = high * 16 + low;
                const bool hasShortForm = value == '\b' || value == '\t' || value == '\n' || value == '\f' || value == '\r';
                if (value >= 0x20 || hasShortForm) return false;
                out += static_cast<char>(value);
                break;
            }
            default: return false;
        }
    }
    return false;
}

// A whole number as the dump writes it: an optional "-", no leading zero, no
// fraction or exponent.
bool takeInteger(Cursor& c, int64_t& value) {
    const bool negative = c.take("-");
    const size_t start = c.at;
    while (!c.atEnd() && c.text[c.at] >= '0' && c.text[c.at] <= '9') ++c.at;
    const size_t digits = c.at - start;
    if (digits == 0 || digits > MAX_DIGITS) return false;
    if (c.text[start] == '0' && (digits > 1 || negative)) return false;  // "01", "-0"
    value = 0;
    for (size_t i = start; i < c.at; ++i) value = value * 10 + (c.text[i] - '0');
    if (negative) value = -value;
    return true;
}

enum class Kind { STRING, INTEGER, OTHER };

bool takeValue(Cursor& c, Kind& kind, std::string& text, int64_t& number) {
    if (!c.atEnd() && c.text[c.at] == '"') {
        kind = Kind::STRING;
        return takeString(c, text);
    }
    kind = Kind::OTHER;
    if (c.take("true") || c.take("false") || c.take("null")) return true;
    kind = Kind::INTEGER;
    return takeInteger(c, number);
}

// What reading a row needs besides the row, kept across rows so that the
// long values (paths) do not cost an allocation each.
struct RowScratch {
    std::string key;
    std::string previousKey;
    std::string text;
};

// One row from " {" to " }", its keys in strictly ascending order and the
// keys the launcher reads of the type it reads them as.
bool takeRow(Cursor& c, ManifestRow& row, RowScratch& scratch) {
    if (!c.take(" {\n")) return false;
    std::string& key = scratch.key;
    std::string& previousKey = scratch.previousKey;
    std::string& text = scratch.text;
    for (bool first = true;; first = false) {
        if (!c.take("  ") || !takeString(c, key) || !c.take(": ")) return false;
        if (!first && !(previousKey < key)) return false;
        Kind kind;
        int64_t number = 0;
        if (!takeValue(c, kind, text, number)) return false;
        const bool textKey = key == "file" || key == "sig" || key == "owner";
        const bool numberKey = key == "size" || key == "mtime";
        if ((textKey && kind != Kind::STRING) || (numberKey && kind != Kind::INTEGER)) return false;
        // A file with a NUL byte is for the general reader to refuse.
        if (key == "file" && holdsNulByte(text)) return false;
        if (key == "file") row.file = fromJsonText(text);
        if (key == "sig") row.signature = text;
        if (key == "owner") row.owner = text;
        if (key == "size") row.size = number;
        if (key == "mtime") row.mtime = number;
        previousKey.swap(key);
        if (c.take(",\n")) continue;
        return c.take("\n }");
    }
}

}  // namespace

bool readLaidOutManifest(std::string_view text, std::vector<ManifestRow>& rows, std::vector<std::string>& rowTexts) {
    rows.clear();
    rowTexts.clear();
    if (text == "[]") return true;
    Cursor c{text};
    bool laidOut = c.take("[\n");
    // A row the launcher writes takes some 300 bytes.
    rows.reserve(text.size() / 256);
    rowTexts.reserve(text.size() / 256);
    RowScratch scratch;
    while (laidOut) {
        const size_t start = c.at;
        ManifestRow row;
        if (!takeRow(c, row, scratch)) {
            laidOut = false;
            break;
        }
        rowTexts.emplace_back(text.substr(start, c.at - start));
        rows.push_back(std::move(row));
        if (c.take(",\n")) continue;
        laidOut = c.take("\n]") && c.atEnd();
        break;
    }
    if (laidOut) return true;
    rows.clear();
    rowTexts.clear();
    return false;
}

}  // namespace varonel
