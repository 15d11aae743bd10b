/*
 * Size arithmetic for the window, with no calls into the window system.
 */
#include "ui/window_rules.h"

#include <algorithm>

namespace varonel {

int initialWindowHeight(int workAreaHeight) {
    // A height of 800 stays 800, while 0 or 1200 gives 1093.
    return workAreaHeight >= 321 && workAreaHeight <= 1092 ? workAreaHeight : 1093;
}

GrowthPlan planGrowth(const GrowthInput& in) {
    GrowthPlan plan;
    if (in.requestedHeight < 1 || in.clientHeight >= in.requestedHeight) return plan;
    int outer = in.requestedHeight + in.frameTop + in.frameBottom;
    int outerTop = in.clientTop - in.frameTop;
    if (in.haveWorkArea) {
        outer = std::min(outer, in.workHeight);
        // With workTop 0, workHeight 1000, outerTop 300 and outer 900, the bottom would reach
        // 1200, so outerTop becomes max(0, 100) = 100.
        if (outerTop + outer > in.workTop + in.workHeight)
            outerTop = std::max(in.workTop, in.workTop + in.workHeight - outer);
    }
    plan.clientTop = outerTop + in.frameTop;
    plan.clientHeight = outer - in.frameTop - in.frameBottom;
    plan.grow = plan.clientHeight > in.clientHeight || plan.clientTop != in.clientTop;
    return plan;
}

}  // namespace varonel
