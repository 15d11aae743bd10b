/*
 * Draws the preview window from a copy of previewState taken under stateMutex. It holds a sortable
 * per-pack table whose rows open into one row per airport, each with a Picture button. Once a
 * picture is shown, it adds a zoomable, pannable drawing of that airport's shapes with a legend, a
 * north arrow and a scale bar. Picture buttons are disabled while a background task runs. Closing
 * the window clears previewState.open under the lock again.
 */
#include "ui/preview_window.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <imgui.h>

#include "actions/picture_action.h"
#include "actions/preview_action.h"
#include "core/app_state.h"
#include "ui/palette.h"
#include "ui/widgets.h"

namespace varonel {

namespace {

// Unpacks a 0xRRGGBB value, red in the top byte, into an opaque ImGui colour.
ImU32 colourOf(unsigned rgb) { return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 0xff); }

// The order the pilot clicked on the table's heading.
void sortRows(std::vector<PreviewRow>& rows) {
    ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs();
    if (!specs || specs->SpecsCount == 0) return;
    const ImGuiTableColumnSortSpecs& column = specs->Specs[0];
    const bool up = column.SortDirection == ImGuiSortDirection_Ascending;
    // Only the first sort column is used, and column 0 (Pack) is the default case. The sort is
    // stable, so rows that tie on the chosen column keep their previous relative order.
    std::stable_sort(rows.begin(), rows.end(), [&](const PreviewRow& a, const PreviewRow& b) {
        int order = 0;
        switch (column.ColumnIndex) {
            case 1: order = a.airportsCut - b.airportsCut; break;
            case 2: order = a.lightsDarkened - b.lightsDarkened; break;
            case 3: order = a.exclusions - b.exclusions; break;
            case 4: order = a.map.compare(b.map); break;
            default: order = a.pack.compare(b.pack); break;
        }
        // Descending flips the comparison; equal keys return false either way, as a strict
        // ordering needs.
        return up ? order < 0 : order > 0;
    });
}

// Takes the rows by value, so re-sorting each frame never touches the copied state.
void previewTable(std::vector<PreviewRow> rows, bool enabled) {
    const ImGuiTableFlags flags = ImGuiTableFlags_Sortable | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuter |
                                  ImGuiTableFlags_BordersV | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable;
    if (!ImGui::BeginTable("preview", 5, flags, ImVec2(0, 180))) return;
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Pack", ImGuiTableColumnFlags_DefaultSort | ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Airports cut", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("Lights darkened", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("Exclusions", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("Map", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableHeadersRow();
    sortRows(rows);
    for (const PreviewRow& row : rows) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // The tree node's ID is the apt.dat path, so the open state follows the pack rather than
        // its sorted position; the pack name is only the label.
        const bool open =
            ImGui::TreeNodeEx(row.aptDat.c_str(), ImGuiTreeNodeFlags_SpanFullWidth, "%s", row.pack.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%d", row.airportsCut);
        ImGui::TableNextColumn();
        ImGui::Text("%d", row.lightsDarkened);
        ImGui::TableNextColumn();
        ImGui::Text("%d", row.exclusions);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(row.map.c_str());
        // A closed node pushes nothing onto the ID stack, so TreePop is reached only for open
        // nodes.
        if (!open) continue;
        for (const PackOutcome& airport : row.airports) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::PushID(airport.airport.c_str());
            ImGui::Indent();
            if (panelButton("Picture", ImVec2(0, 0), enabled)) startPicture(airport.airport, row.aptDat);
            ImGui::SameLine();
            textIn(airport.darkened ? colText : colDim,
                   airport.airport + (airport.darkened ? "" : " - " + airport.whyNot));
            ImGui::Unindent();
            ImGui::PopID();
            ImGui::TableNextColumn();
            // The airport row reuses the table's columns: 1 or 0 under Airports cut, and its light
            // runs under Lights darkened.
            ImGui::TextUnformatted(airport.darkened ? "1" : "0");
            ImGui::TableNextColumn();
            ImGui::Text("%d", airport.lightRuns);
        }
        ImGui::TreePop();
    }
    ImGui::EndTable();
}

// The shapes in a child region: the wheel zooms about the pointer, a drag
// pans. Zoom and pan are the library's widget state, kept per picture.
void pictureView(const AirportPicture& picture) {
    ImGui::BeginChild("picture", ImVec2(0, 0), true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    // The invisible button covers the whole canvas, so hover and drag tests apply anywhere in the
    // picture.
    ImGui::InvisibleButton("canvas", size);
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID zoomId = ImGui::GetID("zoom");
    const ImGuiID panXId = ImGui::GetID("panX");
    const ImGuiID panYId = ImGui::GetID("panY");
    // Spans are floored at 1, so a single-point picture never divides by zero.
    const float spanX = std::max(static_cast<float>(picture.maxX - picture.minX), 1.0f);
    const float spanY = std::max(static_cast<float>(picture.maxY - picture.minY), 1.0f);
    // Fits the picture inside a 10-pixel margin on each side: a 580 by 380 area and a 1000 by 500
    // span give min(0.56, 0.72) = 0.56.
    const float fit = std::min((size.x - 20) / spanX, (size.y - 20) / spanY);
    // Missing keys read as zoom 1 and pan 0, which is the fitted, centred view.
    float zoom = storage->GetFloat(zoomId, 1.0f);
    float panX = storage->GetFloat(panXId, 0);
    float panY = storage->GetFloat(panYId, 0);
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsItemHovered() && io.MouseWheel != 0) {
        // Each wheel notch multiplies zoom by 1.2, kept between 0.2 and 50.
        const float next = std::clamp(zoom * std::pow(1.2f, io.MouseWheel), 0.2f, 50.0f);
        // Keep the point under the pointer where it is.
        const float cx = io.MousePos.x - origin.x - size.x / 2 - panX;
        const float cy = io.MousePos.y - origin.y - size.y / 2 - panY;
        // cx is the pointer's offset from the panned centre. Moving pan by that offset times
        // (next/zoom - 1) holds the point still: going from zoom 1 to 1.2 with the pointer 100
        // pixels right of centre moves pan 20 pixels left.
        panX -= cx * (next / zoom - 1);
        panY -= cy * (next / zoom - 1);
        zoom = next;
    }
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        panX += io.MouseDelta.x;
        panY += io.MouseDelta.y;
    }
    storage->SetFloat(zoomId, zoom);
    storage->SetFloat(panXId, panX);
    storage->SetFloat(panYId, panY);

    const float scale = fit * zoom;
    const float midX = static_cast<float>(picture.minX + picture.maxX) / 2;
    const float midY = static_cast<float>(picture.minY + picture.maxY) / 2;
    // Centres the picture's midpoint in the area, scales it, adds the pan, and negates y so larger
    // picture y is drawn higher on screen.
    auto screen = [&](const PicturePoint& p) {
        return ImVec2(origin.x + size.x / 2 + panX + (static_cast<float>(p.x) - midX) * scale,
                      origin.y + size.y / 2 + panY - (static_cast<float>(p.y) - midY) * scale);
    };
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    list->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), IM_COL32(0xf7, 0xf7, 0xf2, 0xff));
    std::vector<ImVec2> points;
    for (const Shape& shape : picture.shapes) {
        if (shape.kind == ShapeKind::LABEL) continue;
        const ShapeLook& look = shapeLook(shape.kind);
        points.clear();
        for (const PicturePoint& p : shape.points) points.push_back(screen(p));
        const float width = static_cast<float>(look.width);
        if (shape.kind == ShapeKind::BAR_BOX) {
            list->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()),
                                      (colourOf(look.rgb) & 0x00ffffff) | 0x1f000000);
            list->AddPolyline(points.data(), static_cast<int>(points.size()), colourOf(look.rgb), ImDrawFlags_Closed,
                              width);
        } else if (look.dashed) {
            // Every other piece of about 6 pixels, as the SVG's dashes.
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const ImVec2 a = points[i], b = points[i + 1];
                const float length = std::hypot(b.x - a.x, b.y - a.y);
                // Starts a 6-pixel dash every 10 pixels along each segment, the last one cut at
                // the segment's end. The pattern restarts at each vertex, and a zero-length
                // segment draws nothing.
                for (float t = 0; t < length; t += 10) {
                    const float u = std::min(t + 6, length);
                    list->AddLine(ImVec2(a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length),
                                  ImVec2(a.x + (b.x - a.x) * u / length, a.y + (b.y - a.y) * u / length),
                                  colourOf(look.rgb), width);
                }
            }
        } else {
            list->AddPolyline(points.data(), static_cast<int>(points.size()), colourOf(look.rgb), ImDrawFlags_None,
                              width);
        }
    }

    // The legend, north and a scale bar over the picture's top-left corner.
    const ImU32 ink = IM_COL32(0x33, 0x33, 0x33, 0xff);
    float y = origin.y + 10;
    list->AddText(ImVec2(origin.x + 10, y), ink, picture.airport.c_str());
    y += ImGui::GetTextLineHeightWithSpacing() + 4;
    for (int k = 0; k < SHAPE_KINDS; ++k) {
        const ShapeLook& look = shapeLook(static_cast<ShapeKind>(k));
        // Kinds with an empty name are left out of the legend.
        if (*look.name == '\0') continue;
        const float mid = y + ImGui::GetTextLineHeight() / 2;
        list->AddLine(ImVec2(origin.x + 10, mid), ImVec2(origin.x + 40, mid), colourOf(look.rgb),
                      static_cast<float>(look.width));
        list->AddText(ImVec2(origin.x + 48, y), ink, look.name);
        y += ImGui::GetTextLineHeightWithSpacing();
    }
    // size.x / 5 / scale turns a fifth of the width into picture units, which scaleBarMetres turns
    // into the bar's length; the bar is drawn at that length times scale pixels.
    const float metres = static_cast<float>(scaleBarMetres(size.x / 5 / scale));
    const ImVec2 bar(origin.x + 10, origin.y + size.y - 14);
    list->AddLine(bar, ImVec2(bar.x + metres * scale, bar.y), ink, 3);
    const std::string label = std::to_string(static_cast<long long>(metres)) + " m";
    list->AddText(ImVec2(bar.x, bar.y - ImGui::GetTextLineHeight() - 2), ink, label.c_str());
    const ImVec2 north(origin.x + size.x - 20, origin.y + 12);
    list->AddTriangleFilled(north, ImVec2(north.x - 6, north.y + 14), ImVec2(north.x + 6, north.y + 14), ink);
    list->AddText(ImVec2(north.x - 4, north.y + 16), ink, "N");
    list->PopClipRect();
    ImGui::EndChild();
}

}  // namespace

void drawPreviewWindow() {
    PreviewState state;
    bool busy;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Returns while the preview is closed, before any window call, so nothing is drawn.
        if (!previewState.open) return;
        state = previewState;
        busy = appState.taskBusy;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + 20, viewport->WorkPos.y + 40), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(viewport->WorkSize.x - 40, viewport->WorkSize.y - 80), ImGuiCond_FirstUseEver);
    bool open = true;
    // End below runs whatever Begin returns, as ImGui requires.
    if (ImGui::Begin(PREVIEW_WINDOW_TITLE, &open, ImGuiWindowFlags_NoSavedSettings)) {
        if (!state.ready)
            textIn(colWarn, busy ? "Working out what Update & Suppress would do..." : state.message);
        else {
            textIn(colDim, state.summary);
            previewTable(state.rows, !busy);
        }
        if (state.pictureShown) {
            // A note starting with "darkened" is shown in the normal colour; any other note is
            // dimmed.
            textIn(state.pictureNote.rfind("darkened", 0) == 0 ? colText : colDim,
                   state.picture.airport + " in " + state.pictureAptDat + ": " + state.pictureNote);
            pictureView(state.picture);
        }
    }
    ImGui::End();
    // The close button only clears the flag here, taking the lock again because the earlier one
    // was released after copying.
    if (!open) {
        std::lock_guard<std::mutex> lock(stateMutex);
        previewState.open = false;
    }
}

}  // namespace varonel
