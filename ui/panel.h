#pragma once
// The launcher's one panel, drawn every frame from a copy of the shared state.
#include <imgui.h>

#include "ui/pack_list.h"

namespace varonel {

// Draws the panel into the current ImGui frame. `boldFont` is the title font,
// or null for the default font.
void draw(ImFont* boldFont);

}  // namespace varonel
