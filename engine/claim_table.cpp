#include "engine/claim_table.h"

#include <algorithm>
#include <functional>

namespace varonel {

namespace {

// Where an identifier's mark is looked for first, and the mark: the high
// bits of the hash, made odd so that it is never 0.
size_t claimHash(std::string_view identifier) { return std::hash<std::string_view>{}(identifier); }
uint32_t claimMark(size_t hash) { return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32) | 1u; }

}  // namespace

ClaimTable::ClaimTable(std::vector<std::string_view> identifiers) : sorted(std::move(identifiers)) {
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    size_t slots = 16;
    while (slots < 2 * sorted.size()) slots *= 2;
    marks.assign(slots, 0);
    mask = slots - 1;
    for (std::string_view identifier : sorted) {
        const size_t hash = claimHash(identifier);
        size_t at = hash & mask;
        while (marks[at] != 0) at = (at + 1) & mask;
        marks[at] = claimMark(hash);
    }
}

bool ClaimTable::contains(std::string_view identifier) const {
    const size_t hash = claimHash(identifier);
    const uint32_t mark = claimMark(hash);
    for (size_t at = hash & mask; marks[at] != 0; at = (at + 1) & mask)
        if (marks[at] == mark) return std::binary_search(sorted.begin(), sorted.end(), identifier);
    return false;
}

}  // namespace varonel
