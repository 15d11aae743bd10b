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

// The feature whose "120" row starts at `header`, as `lines` (header first)
// up to the first row that is not a node row; returns where that row starts
// (the end of the text when none follows).
size_t featureLines(std::string_view text, size_t header, std::vector<std::string_view>& lines);

// False only when no field of the text can read (as readInteger reads
// it) as a light type the cut acts on; then no node row of the text carries one.
bool mayHoldTakenLight(std::string_view text);
