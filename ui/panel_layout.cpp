/*
 * Divides the panel's free height between the pack list and the log using measured row and line
 * sizes. It honours the splitter within both minimums, or asks for a taller window and scrolls the
 * panel when the minimums do not fit.
 */
#include "ui/panel_layout.h"

#include <algorithm>

namespace varonel {

PanelLayout layOutListAndLog(const PanelLayoutInput& in) {
    const float pad = 2 * in.windowPaddingY;
    const auto listOf = [&](size_t rows) {
        return rows == 0 ? 0.0f : static_cast<float>(rows) * in.rowHeight + pad - in.itemSpacingY;
    };
    const float listMin = listOf(std::min<size_t>(in.rowCount, 3));
    const float listAll = listOf(in.rowCount);
    const float logMin = LOG_MIN_LINES * in.logLineHeight + pad;
    const float room = in.clientHeight - in.listTop - in.belowList - in.windowPaddingY;

    PanelLayout out;
    if (room < listMin + logMin) {
        // Grows the window by the shortfall plus one pixel: with room 100, minimums totalling 140
        // and a height of 500, it asks for 541.
        out.requestedClientHeight = static_cast<int>(listMin + logMin - room + in.clientHeight + 1);
        out.panelScrolls = true;
        out.listHeight = listMin;
        out.logHeight = logMin;
    } else {
        const float listMax = std::min(listAll, room - logMin);
        const float wanted = in.preferredListHeight > 0 ? in.preferredListHeight : room / 2;
        out.listHeight = std::clamp(wanted, listMin, listMax);
        out.logHeight = room - out.listHeight;
    }
    out.listScrollBar = listAll > out.listHeight + 1;
    return out;
}

}  // namespace varonel
