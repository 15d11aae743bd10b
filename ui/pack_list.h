#pragma once
// The Custom Sceneries section of the panel.
#include "ui/panel_model.h"

namespace varonel {

// The client height the panel needs when the scenery pack list does not fit;
// the frame loop reads it after each frame and sets it back to 0.
extern int requestedClientHeight;

// The section's heading and counters; false when the section is not shown.
bool drawCustomSceneries(const PanelCopy& copy, const ButtonStates& enabled);

// The rows the list shows: those the search box matches, once it is shown.
std::vector<PackRow> shownPackRows(const PanelCopy& copy);

// The list itself, `height` tall (the panel shares its room with the log).
void drawPackList(const std::vector<PackRow>& rows, const ButtonStates& enabled, float height, bool scrollBar);

// One pack row's height with its spacing, in the panel's style.
float packRowHeight();

}  // namespace varonel
