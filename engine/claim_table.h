#pragma once
// The identifiers whose blocks are claimed, asked about every block of a
// file, where the answer is nearly always no: one probe of a small flat table
// of hash marks gives it, without the divisions and scattered nodes of a
// hash set.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varonel {

struct ClaimTable {
    // The identifiers' text must outlive the table.
    explicit ClaimTable(std::vector<std::string_view> identifiers = {});
    bool contains(std::string_view identifier) const;

private:
    std::vector<uint32_t> marks;  // open addressing; 0 is a free slot, a mark is never 0
    size_t mask = 0;
    std::vector<std::string_view> sorted;  // the exact test once a mark matched
};

}  // namespace varonel
