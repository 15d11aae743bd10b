#pragma once
// Fast searches over the text of a claimed block, so the cut splits and
// reads only the lines it may act on. Each search looks at many bytes at a
// time for a cheap sign and then makes the exact test at every hit: what it
// finds is exactly what a line-by-line reading would find.
#include <string>
#include <string_view>
#include <vector>

namespace varonel {

// The offset of the first line at or after `from` (which starts a line)
// whose first field is "120", or std::string_view::npos.
size_t findFeatureHeader(std::string_view text, size_t from);

// A feature whose "120" row starts at `header`: where its node rows start,
// where the first line after them that is not a node row starts (the end of
// the text when none follows), and whether some field of the node rows may
// read (as readInteger reads it) as a light type the cut acts on; when none
// can, no node row carries one. `lines` gets the feature's lines, header
// first, without their "\n". One pass over the text finds all of it.
struct FeatureSpan {
    size_t rows = 0;
    size_t end = 0;
    bool takenLight = false;
};
FeatureSpan featureSpan(std::string_view text, size_t header, std::vector<std::string_view>& lines);

}  // namespace varonel
