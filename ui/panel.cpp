/*
 * Draws the whole launcher panel each frame from one copy of the shared state and the button
 * states derived from it. In order it draws the header, the status rows with their buttons, the
 * options, any outdated copies, the Custom Sceneries section, the action buttons with the task's
 * bar, and the log. layOutListAndLog splits the room left under the fixed parts between the pack
 * list and the log, using heights that must match what actionButtons, logHeading and packRow draw.
 * Two values outlive a frame: the splitter's dragged height in the library's state storage, and
 * requestedClientHeight, left for the frame loop.
 */
#include "ui/panel.h"

#include <algorithm>
#include <mutex>

#include "actions/bridge_action.h"
#include "actions/closing.h"
#include "actions/folder_actions.h"
#include "actions/launch_action.h"
#include "actions/launcher_update.h"
#include "actions/option_actions.h"
#include "actions/plugin_action.h"
#include "actions/preview_action.h"
#include "actions/restore_actions.h"
#include "actions/suppress_action.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "install/self_update.h"
#include "ui/folder_dialog.h"
#include "ui/pack_list.h"
#include "ui/palette.h"
#include "ui/panel_layout.h"
#include "ui/panel_probe.h"
#include "ui/preview_window.h"
#include "ui/widgets.h"

namespace varonel {

namespace {

constexpr float VALUE_COLUMN = 92;
constexpr float ACTION_BUTTON_HEIGHT = 40;
constexpr float SPLITTER_HEIGHT = 8;
constexpr const char* COPY_LOG_LABEL = "Copy the log";

void gap(float height) { ImGui::Dummy(ImVec2(0, height)); }

// Three red bars, 3 wide at x offsets 0, 5 and 10 and 12, 17 and 12 high, all stand on a baseline
// 22 below the cursor. The 21 by 24 dummy reserves their room, and SameLine puts the name beside
// them.
void logo() {
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 red = ImGui::GetColorU32(colBad);
    const float heights[3] = {12, 17, 12};
    for (int i = 0; i < 3; ++i) {
        float left = p.x + 5.0f * i;
        list->AddRectFilled(ImVec2(left, p.y + 22 - heights[i]), ImVec2(left + 3, p.y + 22), red, 1.5f);
    }
    ImGui::Dummy(ImVec2(21, 24));
    ImGui::SameLine();
}

void header(const PanelCopy& c, const ButtonStates& enabled, ImFont* boldFont) {
    logo();
    if (boldFont) ImGui::PushFont(boldFont);
    ImGui::TextUnformatted("Varonel");
    if (boldFont) ImGui::PopFont();
    ImGui::SameLine();
    // The version the plugin reports when known, otherwise only whether it is there.
    const std::string plugin = !c.pluginVersion.empty() ? c.pluginVersion
                               : c.pluginPresent        ? "installed (version unknown)"
                                                        : "not installed";
    textIn(colDim, std::string("Launcher v") + launcherVersion + "   \xC2\xB7   plugin " + plugin);
    if (c.launcherUpdated) {
        ImGui::SameLine();
        textIn(colWarn, "- updated");
        ImGui::SameLine();
        if (smallButton("Restart now", enabled.restartNow))
            restartNow();  // a restart that cannot start the new build leaves this one running
    }
}

// Puts the value at VALUE_COLUMN so every status row's dot lines up, with the note, if any, after
// it.
void valueLine(const StatusLine& line) {
    ImGui::SameLine(VALUE_COLUMN);
    statusDot(line.dot);
    textIn(line.textColour, line.text);
    if (!line.note.empty()) {
        ImGui::SameLine();
        textIn(line.noteColour, line.note);
    }
}

void label(const char* text) { textIn(colDim, text); }

void browse(const PanelCopy& c, const ButtonStates& enabled, float rowTop) {
    // Placed 110 from the window's right edge, like the Plugin button, and disabled while a folder
    // dialog is open.
    ImGui::SameLine(ImGui::GetWindowWidth() - 110);
    // When the dialog cannot open, the typed-folder field is shown and focused instead.
    if (rowButton("Browse...", enabled.browse && !folderDialogOpen(), rowTop) &&
        !openFolderDialog(folderDialogStart(c.XPlaneRoot))) {
        typedFolder().shown = true;
        typedFolder().focus = true;
    }
    std::string chosen;
    // Polled every frame, so a folder chosen in the dialog is taken whenever it arrives.
    if (takeChosenFolder(chosen)) acceptPickedFolder(chosen);

    TypedFolder& typed = typedFolder();
    if (!typed.shown) return;
    // Leaves 260 on the right for the two buttons beside the field.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 260);
    // Focus moves into the field once, on the frame it opens, and the flag is then cleared so the
    // user can click away.
    if (typed.focus) {
        ImGui::SetKeyboardFocusHere();
        typed.focus = false;
    }
    // Enter submits it, Escape closes it.
    const bool entered = ImGui::InputTextWithHint("##typedfolder", "Type the X-Plane 12 folder", typed.text,
                                                  sizeof typed.text, ImGuiInputTextFlags_EnterReturnsTrue);
    noteItem("typed folder", true);
    const bool escaped = ImGui::IsItemFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    ImGui::SameLine();
    // An empty field cannot be used, and Enter submits only when the button would be enabled.
    const bool usable = enabled.browse && typed.text[0] != 0;
    if ((smallButton("Use this folder", usable) || (entered && usable))) {
        typed.shown = false;
        acceptPickedFolder(typed.text);
    }
    ImGui::SameLine();
    if (smallButton("Cancel", true) || escaped) typed.shown = false;
}

void statusRows(const PanelCopy& c, const ButtonStates& enabled) {
    label("X-Plane");
    valueLine(xplaneLine(c));
    if (c.XPlaneRoot.empty() && !c.searchedPlaces.empty()) {
        const bool open = ImGui::TreeNode("Where Varonel looked");
        noteItem("Where Varonel looked", true);
        if (open) {
            for (const std::string& place : c.searchedPlaces) ImGui::BulletText("%s", place.c_str());
            ImGui::TreePop();
        }
    }
    // On the line of the last item drawn: the value, or the search's list.
    browse(c, enabled, ImGui::GetItemRectMin().y - ImGui::GetWindowPos().y + ImGui::GetScrollY());

    const float pluginTop = ImGui::GetCursorPosY();
    label("Plugin");
    valueLine(pluginLine(c));
    // The install or update button appears only when the plugin is missing or an update is on
    // offer.
    if (!c.pluginPresent || updateOffered(c)) {
        ImGui::SameLine(ImGui::GetWindowWidth() - 110);
        if (rowButton(pluginButtonLabel(c.pluginPresent), enabled.plugin, pluginTop)) startInstallPlugin();
    }

    label("Server");
    valueLine(serverLine(c));
    const float sceneryTop = ImGui::GetCursorPosY();
    label("Scenery");
    valueLine(sceneryLine(c));
    if (!c.XPlaneRoot.empty()) {
        sameLineEndingAt(PREVIEW_WINDOW_TITLE, 16);
        if (rowButton(PREVIEW_WINDOW_TITLE, enabled.preview, sceneryTop)) startPreview();
    }
    label("Sim");
    valueLine(simLine(c));

    const float bridgeTop = ImGui::GetCursorPosY();
    label("Bridge");
    valueLine(bridgeLine(c));
    // Only when bridge.xpilotFound holds and the bridge is not current.
    if (c.bridge.xpilotFound && !c.bridge.bridgeCurrent) {
        const char* text = bridgeButtonLabel(c.bridge);
        sameLineEndingAt(text, 16);
        if (rowButton(text, enabled.bridge, bridgeTop)) startInstallBridge();
    }
}

void options(const PanelCopy& c) {
    // Local copies, as the checkbox writes through its reference. A setter runs only when its box
    // is toggled.
    bool suppress = c.suppressOnLaunch;
    if (panelCheckbox("Suppress scenery lights", suppress, true)) setSuppressOnLaunch(suppress);
    bool restore = c.restoreOnQuit;
    if (panelCheckbox("Restore original scenery lights on X-Plane quit", restore, true)) setRestoreOnQuit(restore);
}

void outdatedCopies(const PanelCopy& c, const ButtonStates& enabled) {
    if (c.outdatedCopyList.empty()) return;
    gap(4);
    statusDot(colWarn);
    const std::string text = std::to_string(c.outdatedCopyList.size()) +
                             " scenery file(s) were updated while Varonel still held a copy of the older version. "
                             "Nothing is suppressed there until that copy is dealt with - it is the file next to "
                             "each apt.dat ending .varonel-orig.";
    ImGui::PushTextWrapPos(0.0f);
    textIn(colText, text);
    ImGui::PopTextWrapPos();
    for (const std::string& path : c.outdatedCopyList) textIn(colDim, "   " + path + ".varonel-orig");
    if (smallButton("Delete the old copies", enabled.deleteOldCopies)) startForgetOutdatedCopies();
    ImGui::SameLine();
    textIn(colDim, "(your current scenery is not touched - only Varonel's own copy is removed)");
}

// A bar in the busy colour, `width` wide; with no measure yet, a short block
// sweeps along it so the pilot still sees that work goes on.
void progressBar(const TaskProgress& progress, float width, float height) {
    if (width < 40) return;
    ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float rounding = ImGui::GetStyle().FrameRounding;
    list->AddRectFilled(p, ImVec2(p.x + width, p.y + height), ImGui::GetColorU32(ImGuiCol_FrameBg), rounding);
    // A negative fraction means there is no measure yet.
    const float fraction = progressFraction(progress);
    float from = 0, to = 0;
    if (fraction >= 0) {
        to = width * fraction;
    } else {
        // Back and forth, whole all the time.
        const float block = width * 0.25f;
        // One sweep out and back every 2 s: t is the fractional part of half the elapsed time, and
        // the triangle wave maps it to the block's left edge. Example: width 200 gives a 50-wide
        // block. t of 0.25 or 0.75 puts it at 75 to 125, and t of 0.5 at 150 to 200.
        const double cycle = ImGui::GetTime() * 0.5;
        const float t = static_cast<float>(cycle - static_cast<long long>(cycle));
        from = (t < 0.5f ? 2 * t : 2 - 2 * t) * (width - block);
        to = from + block;
    }
    if (to > from)
        list->AddRectFilled(ImVec2(p.x + from, p.y), ImVec2(p.x + to, p.y + height), ImGui::GetColorU32(colWarn),
                            rounding);
    const std::string text = progressText(progress);
    if (!text.empty()) {
        ImVec2 size = ImGui::CalcTextSize(text.c_str());
        // The text is centred on the whole bar, not on its filled part.
        list->AddText(ImVec2(p.x + (width - size.x) / 2, p.y + (height - size.y) / 2), ImGui::GetColorU32(colText),
                      text.c_str());
    }
    // Draw-list shapes take no layout room, so this dummy claims the bar's size.
    ImGui::Dummy(ImVec2(width, height));
    noteItem("progress: " + text, true, colWarn);
}

float buttonWidth(const char* label) { return ImGui::CalcTextSize(label).x + 2 * ImGui::GetStyle().FramePadding.x; }

// Only while a task runs and programClosing.closes is above zero.
bool closingShown(const PanelCopy& c) { return c.taskBusy && programClosing.closes > 0; }

// The height from the top of the action buttons' block to the log's top.
float actionBlockHeight(const PanelCopy& c) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // Must track what actionButtons and logHeading draw: the 4 gap, the 40-high buttons and the
    // small Copy button line, each followed by item spacing. If those change and this does not,
    // the log's room is misplaced.
    float height = 4 + spacing + ACTION_BUTTON_HEIGHT + spacing + SMALL_BUTTON_HEIGHT + spacing;
    if (closingShown(c)) height += ImGui::GetTextLineHeightWithSpacing();
    return height;
}

// The three buttons; while a task runs the bar and Cancel end their line.
void actionButtons(const PanelCopy& c, const ButtonStates& enabled) {
    gap(4);
    if (closingShown(c)) {
        statusDot(colWarn);
        textIn(colWarn, closingText(c.taskLabel, programClosing));
    }
    if (panelButton("Launch X-Plane", ImVec2(190, ACTION_BUTTON_HEIGHT), enabled.launch))
        startLaunch(launcherUpdateStep());
    ImGui::SameLine();
    if (panelButton("Update & Suppress", ImVec2(180, ACTION_BUTTON_HEIGHT), enabled.updateAndSuppress))
        startUpdateAndSuppress(launcherUpdateStep());
    ImGui::SameLine();
    if (panelButton("Restore originals", ImVec2(170, ACTION_BUTTON_HEIGHT), enabled.restoreOriginals))
        startRestoreOriginals();
    if (!c.taskBusy) return;

    // The bar, centred on the buttons' line, has the rest of it for its text.
    const float top = ImGui::GetCursorPosY();
    ImGui::SameLine();
    const float lineTop = ImGui::GetCursorPosY();
    const float barHeight = ImGui::GetFrameHeight();
    // Centres the frame-high bar on the 40-high buttons: a 20-high bar drops 10.
    ImGui::SetCursorPosY(lineTop + (ACTION_BUTTON_HEIGHT - barHeight) / 2);
    const char* cancel = "Cancel";
    // Cancel's width and spacing are taken off the bar only when Cancel is shown.
    const float cancelWidth = enabled.cancelShown ? buttonWidth(cancel) + ImGui::GetStyle().ItemSpacing.x : 0;
    progressBar(c.progress, ImGui::GetContentRegionAvail().x - cancelWidth, barHeight);
    if (enabled.cancelShown) {
        ImGui::SameLine();
        ImGui::SetCursorPosY(lineTop + (ACTION_BUTTON_HEIGHT - barHeight) / 2);
        if (panelButton(cancel, ImVec2(0, barHeight), enabled.cancel)) cancelRunningTask();
    }
    // Back below the buttons, so the bar and Cancel do not shift what follows.
    ImGui::SetCursorPosY(top);
}

// The line above the log: what the task is doing on the left, and "Copy the
// log" at the right, where it never covers a line of the log.
void logHeading(const PanelCopy& c, const std::vector<std::string>& lines) {
    const float top = ImGui::GetCursorPosY();
    if (c.taskBusy) {
        // Centred on the small button's height, so the busy label lines up with Copy the log.
        ImGui::SetCursorPosY(top + (SMALL_BUTTON_HEIGHT - ImGui::GetFontSize()) / 2);
        textIn(colWarn, busyLabel(c.taskLabel));
        ImGui::SameLine();
    }
    ImGui::SetCursorPosY(top);
    const float copyWidth = buttonWidth(COPY_LOG_LABEL);
    // Right-aligned by the button's own width at the content region's edge.
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - copyWidth);
    // Pilots paste the log into a support forum: one press copies all of it.
    if (smallButton(COPY_LOG_LABEL, true)) ImGui::SetClipboardText(logAsText(lines).c_str());
}

void logView(const std::vector<std::string>& lines, float height) {
    ImGui::BeginChild("log", ImVec2(0, height), true);
    ImGui::PushTextWrapPos(0.0f);
    for (const std::string& line : lines) textIn(logLineColour(line), line);
    ImGui::PopTextWrapPos();
    // New lines stay in view unless the pilot has scrolled up.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

// A bar under the list the pilot drags to give the list or the log more
// room; where it was left is kept in the library's state of the panel.
void splitter(float listHeight) {
    const ImGuiID id = ImGui::GetID("##splitter");
    ImGuiStorage* storage = ImGui::GetStateStorage();
    ImGui::InvisibleButton("##splitter", ImVec2(ImGui::GetContentRegionAvail().x, SPLITTER_HEIGHT));
    const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
    if (hovered || active) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    // Each frame of a drag stores the list height plus the mouse movement. A height of 200 and a
    // 5-pixel drag down store 205, which layOutListAndLog gets the next frame as the preferred
    // height.
    if (active && ImGui::GetIO().MouseDelta.y != 0) storage->SetFloat(id, listHeight + ImGui::GetIO().MouseDelta.y);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float middle = (min.y + max.y) / 2;
    const float half = 24;
    // A grip 48 wide and 3 high in the bar's middle, in full colour when hovered or dragged and at
    // half alpha otherwise.
    ImGui::GetWindowDrawList()->AddRectFilled(
        ImVec2((min.x + max.x) / 2 - half, middle - 1.5f), ImVec2((min.x + max.x) / 2 + half, middle + 1.5f),
        ImGui::GetColorU32(hovered || active ? colDim : ImVec4(colDim.x, colDim.y, colDim.z, 0.5f)), 1.5f);
    noteItem("splitter", true);
}

// Same ID, in the same window, as the splitter's, so this reads what a drag stored; 0 before any
// drag.
float draggedListHeight() { return ImGui::GetStateStorage()->GetFloat(ImGui::GetID("##splitter"), 0); }

}  // namespace

void draw(ImFont* boldFont) {
    // One copy per frame, so every part draws the same state.
    const PanelCopy c = copyPanelState();
    const ButtonStates enabled = buttonStates(c);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    // The panel scrolls as a whole only when the list's and the log's
    // minimums do not fit the window.
    ImGui::Begin("##vrnl", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    header(c, enabled, boldFont);
    gap(4);
    ImGui::Separator();
    gap(4);
    statusRows(c, enabled);
    gap(6);
    ImGui::Separator();
    gap(6);
    options(c);
    outdatedCopies(c, enabled);
    // The list and its splitter appear only when the section shows and has rows; the heading may
    // show alone.
    const bool listShown = drawCustomSceneries(c, enabled) && !c.packList.rows.empty();
    const std::vector<PackRow> rows = listShown ? shownPackRows(c) : std::vector<PackRow>();

    const ImGuiStyle& style = ImGui::GetStyle();
    PanelLayoutInput in;
    in.clientHeight = viewport->WorkSize.y;
    in.listTop = ImGui::GetCursorPosY();
    // Everything under the list: the action block and, when the list shows, the splitter with
    // spacing before and after it.
    in.belowList = actionBlockHeight(c) + (listShown ? SPLITTER_HEIGHT + style.ItemSpacing.y + style.ItemSpacing.y : 0);
    in.windowPaddingY = style.WindowPadding.y;
    in.itemSpacingY = style.ItemSpacing.y;
    in.rowCount = listShown ? std::max<size_t>(rows.size(), 1) : 0;  // a search that matches nothing says so
    in.rowHeight = packRowHeight();
    in.logLineHeight = ImGui::GetTextLineHeightWithSpacing();
    in.preferredListHeight = draggedListHeight();
    const PanelLayout layout = layOutListAndLog(in);
    // Only a positive request is passed on; the frame loop clears it after reading.
    if (layout.requestedClientHeight > 0) requestedClientHeight = layout.requestedClientHeight;
    if (listShown) {
        drawPackList(rows, enabled, layout.listHeight, layout.listScrollBar);
        splitter(layout.listHeight);
    }
    // One snapshot serves both the copy button and the view, so both hold the same lines.
    const std::vector<std::string> lines = logSnapshot();
    actionButtons(c, enabled);
    logHeading(c, lines);
    logView(lines, layout.logHeight);
    ImGui::End();
    drawPreviewWindow();
}

}  // namespace varonel
