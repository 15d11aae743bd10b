#pragma once
// Fast searches over the text of a claimed block, so the cut splits and
// reads only the lines it may act on. Each search looks at many bytes at a
// time for a cheap sign and then makes the exact test at every hit: what it
// finds is exactly what a line-by-line reading would find.
#include <string>
#include <string_view>
#include <vector>

// The offset of the first line at or after `from` (which starts a line)
// whose first field is "120", or std::string_view::npos.
size_t findFeatureHeader(std::string_view text, size_t from);

// A feature whose "120" row starts at `header`: where its node rows start,
// and where the first line after them that is not a node row starts (the end
// of the text when none follows).
struct FeatureSpan {
    size_t rows = 0;
    size_t end = 0;
};
FeatureSpan featureSpan(std::string_view text, size_t header);

// The lines from `from` (a line start) up to `to` (a line start or the end
// of the text), without their "\n".
void splitLines(std::string_view text, size_t from, size_t to, std::vector<std::string_view>& lines);

// False only when no field of the text can read (as readInteger reads
// it) as a light type the cut acts on; then no node row of the text carries one.
bool mayHoldTakenLight(std::string_view text);
