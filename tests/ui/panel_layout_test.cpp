// How the Custom Sceneries list and the log share the panel on the screens
// pilots have: each keeps its minimum, a laptop's screen scrolls the panel
// rather than hide the log, and a large screen gives both more.
#include <gtest/gtest.h>

#include "ui/panel_layout.h"

namespace varonel {

namespace {

// The panel's measures in its own style (17 px text): a pack row is
// 26 + 35 + 9 = 70 px; three rows want 3*70 + 28 - 9 = 229 px and six log
// lines 6*26 + 28 = 184 px.
PanelLayoutInput panel(float clientHeight, size_t rows, float preferred = 0) {
    PanelLayoutInput in;
    in.clientHeight = clientHeight;
    in.listTop = 430;    // header, status rows, options and the list's counters
    in.belowList = 103;  // splitter, buttons and their gaps
    in.windowPaddingY = 14;
    in.itemSpacingY = 9;
    in.rowCount = rows;
    in.rowHeight = 70;
    in.logLineHeight = 26;
    in.preferredListHeight = preferred;
    return in;
}

}  // namespace

TEST(PanelLayout, EachScreenShowsTheLogAndThreePackRowsAtLeast) {
    struct Case {
        const char* screen;
        float client;  // the window's client height on it
        float list, log;
        bool scrolls;
        int request;
    } cases[] = {
        // room = client - 430 - 103 - 14; both minimums want 413.
        {"1280x720", 695, 229, 184, true, 413 - 148 + 695 + 1},
        {"1366x768", 743, 229, 184, true, 413 - 196 + 743 + 1},
        {"1920x1080", 1025, 239, 239, false, 0},  // half the room each
        {"2560x1440", 1065, 259, 259, false, 0},
        {"just fits", 960, 229, 184, false, 0},
    };
    for (const Case& k : cases) {
        const PanelLayout l = layOutListAndLog(panel(k.client, 20));
        EXPECT_FLOAT_EQ(l.listHeight, k.list) << k.screen;
        EXPECT_FLOAT_EQ(l.logHeight, k.log) << k.screen;
        EXPECT_EQ(l.panelScrolls, k.scrolls) << k.screen;
        EXPECT_EQ(l.requestedClientHeight, k.request) << k.screen;
        EXPECT_TRUE(l.listScrollBar) << k.screen;
        EXPECT_GE(l.logHeight, 184) << k.screen;
        EXPECT_GE(l.listHeight, 229) << k.screen;
    }
}

TEST(PanelLayout, AShortListTakesOnlyItsRowsAndTheLogTheRest) {
    struct Case {
        size_t rows;
        float list;
        bool scrollBar;
    } cases[] = {
        {3, 229, false},  // exactly three rows: no scroll bar
        {1, 89, false},   // one row wants 70 + 28 - 9
        {0, 0, false},    // no list at all
    };
    for (const Case& k : cases) {
        const PanelLayout l = layOutListAndLog(panel(1065, k.rows));
        EXPECT_FLOAT_EQ(l.listHeight, k.list) << k.rows << " rows";
        EXPECT_FLOAT_EQ(l.logHeight, 518 - k.list) << k.rows << " rows";
        EXPECT_EQ(l.listScrollBar, k.scrollBar) << k.rows << " rows";
    }
}

TEST(PanelLayout, TheSplitterMovesTheShareWithinBothMinimums) {
    struct Case {
        float dragged, list;
    } cases[] = {
        {300, 300},
        {50, 229},   // never below three rows
        {900, 334},  // never above what leaves the log its six lines (518 - 184)
    };
    for (const Case& k : cases) {
        const PanelLayout l = layOutListAndLog(panel(1065, 20, k.dragged));
        EXPECT_FLOAT_EQ(l.listHeight, k.list) << "dragged to " << k.dragged;
        EXPECT_FLOAT_EQ(l.logHeight, 518 - k.list) << "dragged to " << k.dragged;
    }
    // All rows shown, not more.
    EXPECT_FLOAT_EQ(layOutListAndLog(panel(1065, 4, 900)).listHeight, 4 * 70 + 28 - 9);
}

}  // namespace varonel
