#pragma once
// "What would change": the preview's table per pack (sortable, a row per
// airport when a pack is opened) and the picture of one airport, drawn from
// the same shape list as the command-line tool's SVG, with wheel zoom and
// drag pan. A window of its own over the panel, drawn from a copy of the
// shared state.

namespace varonel {

// Draws it into the current ImGui frame while it is open.
void drawPreviewWindow();

}  // namespace varonel
