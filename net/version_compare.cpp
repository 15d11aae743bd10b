// Version texts compared by their first three numbers.
#include "net/server_api.h"

namespace varonel {

namespace {

bool asciiDigit(char c) { return c >= '0' && c <= '9'; }

// The first three runs of ASCII digits, without leading zeros; "0" for each
// missing one. Kept as digit texts so that no number is too long to compare.
std::vector<std::string> firstThreeNumbers(const std::string& text) {
    std::vector<std::string> numbers;
    size_t i = 0;
    while (numbers.size() < 3 && i < text.size()) {
        if (!asciiDigit(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && asciiDigit(text[end])) ++end;
        size_t first = text.find_first_not_of('0', i);
        numbers.push_back(first < end ? text.substr(first, end - first) : "0");
        i = end;
    }
    while (numbers.size() < 3) numbers.push_back("0");
    return numbers;
}

// -1, 0 or 1 as a is below, equal to or above b (digit texts without leading zeros).
int compareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool isVersionNumber(const std::string& text) {
    if (text.empty() || text.size() > MAX_VERSION_LENGTH) return false;
    bool partStarted = false;
    for (char c : text) {
        if (asciiDigit(c)) {
            partStarted = true;
        } else if (c == '.' && partStarted) {
            partStarted = false;
        } else {
            return false;
        }
    }
    return partStarted;
}

bool isNewerVersion(const std::string& a, const std::string& b) {
    const auto numbersA = firstThreeNumbers(a);
    const auto numbersB = firstThreeNumbers(b);
    for (int i = 0; i < 3; ++i) {
        int c = compareNumbers(numbersA[i], numbersB[i]);
        if (c != 0) return c > 0;
    }
    return false;
}

}  // namespace varonel
