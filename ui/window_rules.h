#pragma once

namespace varonel {

// The window's size rules, kept apart from the window system so they can be
// checked on their own.

// The first height, from the primary monitor's work area (0 when it cannot
// be read): the work area's height when it lies between 321 and 1092 pixels,
// else 1093.
int initialWindowHeight(int workAreaHeight);

// Growing the window to a client height, in screen pixels. The frame sizes
// are the decorations above and below the client area.
struct GrowthInput {
    int clientHeight = 0;
    int requestedHeight = 0;
    int clientTop = 0;  // screen position of the client area's top
    int frameTop = 0;
    int frameBottom = 0;
    bool haveWorkArea = false;
    int workTop = 0;
    int workHeight = 0;
};
struct GrowthPlan {
    bool grow = false;
    int clientTop = 0;
    int clientHeight = 0;
};

// Never shrinks; never taller than the work area; moves the window up when
// its bottom would leave the work area, but not above the work area's top.
GrowthPlan planGrowth(const GrowthInput& in);

}  // namespace varonel
