#pragma once
// How the Custom Sceneries list and the log share the panel's height, as a
// plain function of the measures the panel knows when it lays them out.
//
// Each has a minimum (the list three rows, or all of them when fewer; the log
// LOG_MIN_LINES lines). Where the window has room beyond both, the list takes
// what the pilot dragged the splitter to (by default about half), never more
// than all its rows, and the log the rest. Where even the minimums do not
// fit, the window is asked to grow (it stops at the monitor's work area) and
// the whole panel scrolls meanwhile.
#include <cstddef>

namespace varonel {

inline constexpr int LOG_MIN_LINES = 6;

struct PanelLayoutInput {
    float clientHeight = 0;    // the window's client height now
    float listTop = 0;         // where the list starts in the panel's content
    float belowList = 0;       // from the list's end to the log's top: splitter, buttons, gaps
    float windowPaddingY = 0;  // of the panel and of each bordered region, top or bottom
    float itemSpacingY = 0;
    size_t rowCount = 0;            // 0: no list
    float rowHeight = 0;            // one pack row with its spacing
    float logLineHeight = 0;        // one log line with its spacing
    float preferredListHeight = 0;  // where the splitter was dragged; 0: not dragged
};

struct PanelLayout {
    float listHeight = 0;
    float logHeight = 0;
    bool listScrollBar = false;     // all rows do not fit
    bool panelScrolls = false;      // the minimums do not fit the window
    int requestedClientHeight = 0;  // 0: the window is tall enough
};

PanelLayout layOutListAndLog(const PanelLayoutInput& in);

}  // namespace varonel
