/*
 * Draws the Custom Sceneries section from a copy of the panel state: the heading with its Preview
 * button and counters, an optional search box, and the list of pack rows with their map combos and
 * Do not suppress boxes. The panel calls drawCustomSceneries first. It then calls shownPackRows to
 * filter by the text kept in packSearch, and drawPackList with the height its layout gives. Picks
 * and checkbox changes go straight to the actions by each row's index into the shared pack list.
 */
#include "ui/pack_list.h"

#include <string>

#include "actions/option_actions.h"
#include "actions/pack_actions.h"
#include "actions/preview_action.h"
#include "ui/palette.h"
#include "ui/panel_probe.h"
#include "ui/widgets.h"

namespace varonel {

namespace {

constexpr float VALUE_COLUMN = 92;
// "Do not suppress" starts here in every row, whatever the map text beside it
// says, so it never moves under the pointer.
constexpr float MAP_COLUMN_WIDTH = 290;
constexpr const char* BASE_MAP = "Base map";

void counterLine(const ImVec4& dot, const ImVec4& colour, const std::string& text) {
    statusDot(dot);
    textIn(colour, text);
}

// Writes one line per non-zero counter. The match note and the Show all/Hide button join whatever
// line was drawn last.
void counters(const PanelCopy& c, const ButtonStates& enabled) {
    const PackCounters& n = c.packList.counters;
    // Only while matching runs and nothing has yet been counted or listed.
    if (n.hideable == 0 && c.packList.rows.empty() && c.matchingPacks)
        counterLine(colDim, colDim, "Reading your scenery packs...");
    if (n.needPick > 0)
        counterLine(colWarn, colText, std::to_string(n.needPick) + " scenery pack(s) need a map picked.");
    if (n.ownMap > 0)
        counterLine(colDim, colDim, std::to_string(n.ownMap) + " scenery pack(s) matched to their own map.");
    if (n.baseMap > 0)
        counterLine(colDim, colDim, std::to_string(n.baseMap) + " scenery pack(s) suppressed against the base map.");
    if (n.notSuppressed > 0)
        counterLine(colDim, colDim, std::to_string(n.notSuppressed) + " scenery pack(s) not suppressed.");
    if (!c.matchNote.empty()) {
        ImGui::SameLine();
        textIn(colDim, "- " + c.matchNote);
    }
    if (n.hideable > 0) {
        const char* label = c.showAllPacks ? "Hide" : "Show all";
        sameLineEndingAt(label, 16);
        if (panelButton(label, ImVec2(0, 26), enabled.showAllOrHide)) toggleShowAllPacks();
    }
}

void mapChoice(const PackRow& row, const ButtonStates& enabled) {
    // A kept-out pack shows its map greyed out, and its pick cannot change while Do not suppress
    // is ticked.
    const bool choosable = enabled.packChoices && !row.doNotSuppress;
    ImGui::BeginDisabled(!choosable);
    if (row.candidateMaps.empty()) {
        ImGui::AlignTextToFramePadding();
        // With no candidates there is nothing to pick. A resolved row names its map, an empty
        // chosenMap meaning the base map; any other row shows its status text.
        const std::string text = row.resolved ? (row.chosenMap.empty() ? BASE_MAP : row.chosenMap) : row.statusText;
        textIn(colDim, text);
    } else {
        const std::string shown =
            row.resolved ? (row.chosenMap.empty() ? BASE_MAP : row.chosenMap) : std::string("Pick the map");
        ImGui::SetNextItemWidth(240);
        const bool open = ImGui::BeginCombo("##pub", shown.c_str());
        noteItem(row.airport + " combo: " + shown, choosable);
        if (open) {
            for (const std::string& map : row.candidateMaps) {
                // Each candidate is ticked only when the row is resolved to it. Choosing one saves
                // the pick by the row's index into the pack list.
                if (ImGui::Selectable(map.c_str(), row.resolved && map == row.chosenMap)) savePick(row.index, map);
                noteItem(row.airport + " map: " + map, true);
            }
            // The base map is always offered last and is saved as an empty name, the value
            // chosenMap uses for it.
            if (ImGui::Selectable(BASE_MAP, row.resolved && row.chosenMap.empty())) savePick(row.index, "");
            noteItem(row.airport + " map: " + BASE_MAP, true);
            ImGui::EndCombo();
        }
    }
    ImGui::EndDisabled();
}

void packRow(int id, const PackRow& row, const ButtonStates& enabled) {
    // The row number scopes the IDs, so every row's ##pub combo and checkbox stay distinct.
    ImGui::PushID(id);
    const ImVec4& colour = row.doNotSuppress ? colDim : colText;
    textIn(colour, row.airport);
    ImGui::SameLine(VALUE_COLUMN);
    textIn(colour, row.packName);
    if (row.outcome.state != OutcomeState::NONE) {
        ImGui::SameLine(0, 16);
        textIn(row.outcome.state == OutcomeState::DARKENED     ? colGood
               : row.outcome.state == OutcomeState::LEFT_ALONE ? colWarn
                                                               : colDim,
               row.outcome.text);
    }
    ImGui::Indent(VALUE_COLUMN);
    mapChoice(row, enabled);
    ImGui::SameLine(VALUE_COLUMN + MAP_COLUMN_WIDTH);
    // A copy, as the checkbox writes through its reference. setDoNotSuppress runs only when the
    // box is toggled.
    bool keepOut = row.doNotSuppress;
    if (panelCheckbox("Do not suppress", keepOut, enabled.packChoices)) setDoNotSuppress(row.index, keepOut);
    ImGui::Unindent(VALUE_COLUMN);
    ImGui::PopID();
}

}  // namespace

int requestedClientHeight = 0;

namespace {

// What the pilot typed into the search box: widget state, like an open tree
// node, kept for the window's life.
char packSearch[128] = {};

}  // namespace

bool drawCustomSceneries(const PanelCopy& c, const ButtonStates& enabled) {
    const std::vector<PackRow>& rows = c.packList.rows;
    // Nothing to count, list or wait for: the whole section, separator included, is left out.
    if (c.packList.counters.hideable == 0 && rows.empty() && !c.matchingPacks) return false;
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, 6));
    // Taken before the heading is drawn, so rowButton gets the top of this line, as the status
    // rows' buttons do.
    const float headingTop = ImGui::GetCursorPosY();
    textIn(colText, "Custom Sceneries");
    // On the heading's line: a pick must not push the list down under the pointer.
    if (c.packList.counters.pickedNow > 0) {
        ImGui::SameLine(0, 24);
        counterLine(colGood, colText, "Picked. Press Update & Suppress.");
    }
    // What a pass would make of these packs, before anything is written.
    // Its own ID: the Scenery row above has the same button.
    const std::string label = std::string(PREVIEW_WINDOW_TITLE) + "##packs";
    // Measured on the bare title, since ImGui does not show the ##packs part.
    sameLineEndingAt(PREVIEW_WINDOW_TITLE, 16);
    if (rowButton(label.c_str(), enabled.preview, headingTop)) startPreview();
    counters(c, enabled);
    // Shown from SEARCH_FROM_ROWS (16) rows on. The text stays in packSearch even while the box is
    // hidden.
    if (rows.size() >= SEARCH_FROM_ROWS) {
        ImGui::SetNextItemWidth(300);
        ImGui::InputTextWithHint("##packsearch", "Search by airport or pack name", packSearch, sizeof packSearch);
        noteItem("pack search", true);
    }
    return true;
}

std::vector<PackRow> shownPackRows(const PanelCopy& c) {
    // Below that count the box is not drawn, so every row is shown whatever packSearch still
    // holds.
    if (c.packList.rows.size() < SEARCH_FROM_ROWS) return c.packList.rows;
    return matchingRows(c.packList.rows, packSearch);
}

float packRowHeight() {
    // Matches packRow's two lines, the text line and the line of framed widgets, plus one more
    // ItemSpacing.y.
    return ImGui::GetTextLineHeightWithSpacing() + ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
}

void drawPackList(const std::vector<PackRow>& rows, const ButtonStates& enabled, float height, bool scrollBar) {
    // An empty search result still gets a box of the given height with a note, as the panel
    // reserves room for one row.
    if (rows.empty()) {
        ImGui::BeginChild("packs", ImVec2(0, height), true);
        textIn(colDim, "No scenery pack matches the search.");
        ImGui::EndChild();
        return;
    }
    // With scrollBar the vertical bar stays drawn even when the rows fit.
    ImGui::BeginChild("packs", ImVec2(0, height), true, scrollBar ? ImGuiWindowFlags_AlwaysVerticalScrollbar : 0);
    for (size_t i = 0; i < rows.size(); ++i) packRow(static_cast<int>(i), rows[i], enabled);
    ImGui::EndChild();
}

}  // namespace varonel
