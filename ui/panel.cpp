#include "ui/panel.h"

#include <mutex>

#include "actions/bridge_action.h"
#include "actions/folder_actions.h"
#include "actions/launch_action.h"
#include "actions/launcher_update.h"
#include "actions/option_actions.h"
#include "actions/plugin_action.h"
#include "actions/restore_actions.h"
#include "actions/suppress_action.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "ui/folder_dialog.h"
#include "ui/palette.h"
#include "ui/panel_probe.h"
#include "ui/widgets.h"

namespace {

constexpr float VALUE_COLUMN = 92;
constexpr float SMALL_BUTTON_HEIGHT = 26;
constexpr float ACTION_BUTTON_HEIGHT = 40;

void gap(float height) { ImGui::Dummy(ImVec2(0, height)); }

bool smallButton(const char* label, bool enabled) {
    return panelButton(label, ImVec2(0, SMALL_BUTTON_HEIGHT), enabled);
}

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
    const std::string plugin = !c.pluginVersion.empty() ? c.pluginVersion
                               : c.pluginPresent       ? "installed (version unknown)"
                                                       : "not installed";
    textIn(colDim, std::string("Launcher v") + launcherVersion + "   \xC2\xB7   plugin " + plugin);
    if (c.launcherUpdated) {
        ImGui::SameLine();
        textIn(colWarn, "- updated");
        ImGui::SameLine();
        if (smallButton("Restart now", enabled.restartNow)) restartNow();  // a restart that cannot start the new build leaves this one running
    }
}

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

void browse(const ButtonStates& enabled) {
    ImGui::SameLine(ImGui::GetWindowWidth() - 110);
    if (smallButton("Browse...", enabled.browse && !folderDialogOpen()) && !openFolderDialog())
        typedFolder().shown = true;
    std::string chosen;
    if (takeChosenFolder(chosen)) acceptPickedFolder(chosen);

    TypedFolder& typed = typedFolder();
    if (!typed.shown) return;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 260);
    ImGui::InputTextWithHint("##typedfolder", "Type the X-Plane 12 folder", typed.text, sizeof typed.text);
    ImGui::SameLine();
    if (smallButton("Use this folder", enabled.browse && typed.text[0] != 0)) {
        typed.shown = false;
        acceptPickedFolder(typed.text);
    }
    ImGui::SameLine();
    if (smallButton("Cancel", true)) typed.shown = false;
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
    browse(enabled);

    label("Plugin");
    valueLine(pluginLine(c));
    if (!c.pluginPresent || updateOffered(c)) {
        ImGui::SameLine(ImGui::GetWindowWidth() - 110);
        if (smallButton(pluginButtonLabel(c.pluginPresent), enabled.plugin)) startInstallPlugin();
    }

    label("Server");
    valueLine(serverLine(c));
    label("Scenery");
    valueLine(sceneryLine(c));
    label("Sim");
    valueLine(simLine(c));

    label("Bridge");
    valueLine(bridgeLine(c));
    if (c.bridge.xpilotFound && !c.bridge.bridgeCurrent) {
        const char* text = bridgeButtonLabel(c.bridge);
        sameLineEndingAt(text, 16);
        if (smallButton(text, enabled.bridge)) startInstallBridge();
    }
}

void options(const PanelCopy& c) {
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
    const float fraction = progressFraction(progress);
    float from = 0, to = 0;
    if (fraction >= 0) {
        to = width * fraction;
    } else {
        // Back and forth, whole all the time.
        const float block = width * 0.25f;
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
        list->AddText(ImVec2(p.x + (width - size.x) / 2, p.y + (height - size.y) / 2), ImGui::GetColorU32(colText),
                      text.c_str());
    }
    ImGui::Dummy(ImVec2(width, height));
    noteItem("progress: " + text, true, colWarn);
}

void actionButtons(const PanelCopy& c, const ButtonStates& enabled) {
    gap(4);
    if (panelButton("Launch X-Plane", ImVec2(190, ACTION_BUTTON_HEIGHT), enabled.launch)) startLaunch(launcherUpdateStep());
    ImGui::SameLine();
    if (panelButton("Update & Suppress", ImVec2(180, ACTION_BUTTON_HEIGHT), enabled.updateAndSuppress))
        startUpdateAndSuppress(launcherUpdateStep());
    ImGui::SameLine();
    if (panelButton("Restore originals", ImVec2(170, ACTION_BUTTON_HEIGHT), enabled.restoreOriginals))
        startRestoreOriginals();
    if (!c.taskBusy) return;

    // The busy label and the bar sit centred on the buttons' line.
    const float top = ImGui::GetCursorPosY();
    ImGui::SameLine();
    const float lineTop = ImGui::GetCursorPosY();
    ImGui::SetCursorPosY(lineTop + (ACTION_BUTTON_HEIGHT - ImGui::GetFontSize()) / 2);
    textIn(colWarn, busyLabel(c.taskLabel));
    ImGui::SameLine();
    const float barHeight = ImGui::GetFrameHeight();
    ImGui::SetCursorPosY(lineTop + (ACTION_BUTTON_HEIGHT - barHeight) / 2);
    // Cancel ends the line, after the bar.
    const char* cancel = "Cancel";
    const ImGuiStyle& style = ImGui::GetStyle();
    const float cancelWidth =
        enabled.cancelShown ? ImGui::CalcTextSize(cancel).x + 2 * style.FramePadding.x + style.ItemSpacing.x : 0;
    progressBar(c.progress, ImGui::GetContentRegionAvail().x - cancelWidth, barHeight);
    if (enabled.cancelShown) {
        ImGui::SameLine();
        ImGui::SetCursorPosY(lineTop + (ACTION_BUTTON_HEIGHT - barHeight) / 2);
        if (panelButton(cancel, ImVec2(0, barHeight), enabled.cancel)) cancelRunningTask();
    }
    ImGui::SetCursorPosY(top);
}

void logView() {
    gap(6);
    ImGui::BeginChild("log", ImVec2(0, 0), true);
    ImGui::PushTextWrapPos(0.0f);
    std::vector<std::string> lines = logSnapshot();
    for (const std::string& line : lines) {
        textIn(logLineColour(line), line);
    }
    ImGui::PopTextWrapPos();
    // New lines stay in view unless the pilot has scrolled up.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) ImGui::SetScrollHereY(1.0f);

    // Pilots paste the log into a support forum: one press copies all of it.
    const char* copyLabel = "Copy the log";
    const ImGuiStyle& style = ImGui::GetStyle();
    const float buttonWidth = ImGui::CalcTextSize(copyLabel).x + 2 * style.FramePadding.x;
    const float scrollBar = ImGui::GetScrollMaxY() > 0 ? style.ScrollbarSize : 0;
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() - buttonWidth - style.WindowPadding.x - scrollBar,
                               ImGui::GetScrollY() + style.WindowPadding.y));
    if (panelButton(copyLabel, ImVec2(0, 0), true)) ImGui::SetClipboardText(logAsText(lines).c_str());
    ImGui::EndChild();
}

}  // namespace

void draw(ImFont* boldFont) {
    const PanelCopy c = copyPanelState();
    const ButtonStates enabled = buttonStates(c);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    ImGui::Begin("##vrnl", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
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
    drawCustomSceneries(c, enabled);
    actionButtons(c, enabled);
    logView();
    ImGui::End();
}
