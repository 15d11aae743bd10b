/*
 * Gives the launcher its look on top of the library's dark scheme, and finds and loads its Roboto
 * fonts. findFonts looks for each face under the X-Plane root first and then in a fixed system
 * folder, and leaves the name empty when neither is a file. loadFonts adds the faces to the atlas
 * in order, so the first face added becomes the default.
 */
#include "ui/style.h"

#include "core/platform.h"
#include "ui/palette.h"

namespace varonel {

void applyStyle(ImGuiStyle& style) {
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(16, 14);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.ChildRounding = 10;
    style.ChildBorderSize = 1;
    style.PopupRounding = 8;
    style.FramePadding = ImVec2(12, 6);
    style.FrameRounding = 8;
    style.GrabRounding = 8;
    style.ItemSpacing = ImVec2(10, 9);
    style.ScrollbarSize = 10;
    style.ScrollbarRounding = 3.5f;

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = colText;
    c[ImGuiCol_TextDisabled] = colDim;
    c[ImGuiCol_WindowBg] = c[ImGuiCol_ScrollbarBg] = colWindowBackground;
    c[ImGuiCol_ChildBg] = c[ImGuiCol_PopupBg] = rgba(20, 26, 38);
    c[ImGuiCol_Border] = c[ImGuiCol_Separator] = rgba(34, 43, 58);
    c[ImGuiCol_FrameBg] = c[ImGuiCol_Button] = rgba(29, 38, 54);
    c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_FrameBgActive] = c[ImGuiCol_ButtonHovered] = rgba(41, 53, 75);
    c[ImGuiCol_ButtonActive] = rgba(44, 56, 80);
    c[ImGuiCol_ScrollbarGrab] = rgba(46, 58, 82);
    c[ImGuiCol_ScrollbarGrabHovered] = c[ImGuiCol_ScrollbarGrabActive] = rgba(61, 77, 107);
    c[ImGuiCol_CheckMark] = colGood;
}

namespace {

// This ends in a slash, so file names are appended to it directly.
constexpr const char* SYSTEM_ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/";

bool isFile(const std::string& path) {
    FileStatus status = fileStatus(path);
    return status.exists && !status.isFolder;
}

// `a` is checked only when it is non-empty, while `b` is always checked; the result is empty when
// neither is a regular file.
std::string firstFile(const std::string& a, const std::string& b) {
    if (!a.empty() && isFile(a)) return a;
    return isFile(b) ? b : std::string();
}

}  // namespace

FontFiles findFonts(const std::string& xplaneRoot) {
    // The root is appended to without a separator, so it must already end in one.
    const std::string own = xplaneRoot.empty() ? std::string() : xplaneRoot + "Resources/fonts/";
    FontFiles files;
    files.regular = firstFile(own.empty() ? "" : own + "Roboto-Regular.ttf", std::string(SYSTEM_ROBOTO) + "Roboto-Regular.ttf");
    files.bold = firstFile(own.empty() ? "" : own + "Roboto-Bold.ttf", std::string(SYSTEM_ROBOTO) + "Roboto-Bold.ttf");
    return files;
}

ImFont* loadFonts(ImGuiIO& io, const FontFiles& files, float scale) {
    ImFontConfig builtIn;
    // This is used only when there is no regular file.
    builtIn.SizePixels = 13.0f * scale;  // the built-in font's own size
    // With no regular file but a bold one, or with scale 1.5, the built-in font is added first so
    // that the bold face never becomes the default. With neither file at scale 1, nothing is added
    // here.
    if (!files.regular.empty())
        io.Fonts->AddFontFromFileTTF(files.regular.c_str(), 17.0f * scale);
    else if (!files.bold.empty() || scale != 1.0f)
        io.Fonts->AddFontDefault(&builtIn);  // it must still come first
    if (files.bold.empty()) return nullptr;
    return io.Fonts->AddFontFromFileTTF(files.bold.c_str(), 22.0f * scale);
}

}  // namespace varonel
