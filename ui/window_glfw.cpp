// The window on Linux: GLFW with an OpenGL 3 context and Dear ImGui's GLFW and
// OpenGL 3 layers.
//
// The loop rests as ui/frame_pacing.h says, waiting on GLFW's events.
//
// There is no tray icon here: without a desktop toolkit's main loop there is
// no dependable one on Linux, so minimising works as any window's does.
//
// Implemented:
//  [x] the panel in one window 900 pixels wide, as tall as the work area allows, growing when the list needs it
//  [x] Roboto from X-Plane's folder or the system, the palette and style sizes
//  [x] a resting loop: events with a time-out, frames while a task runs or after input
//  [x] Browse through the desktop's folder picker, else a typed path
//  [x] the keyboard: Tab, Space and Enter, Escape (the library's keyboard navigation)
//  [x] the "already running" message in a small window of its own (OK, Enter or Escape close it)
//  [x] a close while a task changes files waits for the task's next safe point (actions/closing.h)
//  [x] screenshots read back from the back buffer (VARONEL_SCREENSHOT), with a picture open (VARONEL_SCREENSHOT_PICTURE)
// Missing:
//  [ ] a tray icon (minimising works as for any window)
//  [ ] the dark title bar (the desktop's theme decides)
#include "ui/window.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "actions/closing.h"
#include "core/app_state.h"
#include "ui/folder_dialog.h"
#include "ui/frame_pacing.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/style.h"
#include "ui/widgets.h"
#include "ui/window_rules.h"

namespace varonel {

namespace {

constexpr int WINDOW_WIDTH = 900;

GLFWwindow* window = nullptr;
ImFont* boldFont = nullptr;
bool inputSeen = true;

void noteInput(GLFWwindow*) { inputSeen = true; }

// Hover, clicks, typing, resizing and exposure all need a fresh frame.
void installWakeCallbacks(GLFWwindow* w) {
    glfwSetCursorPosCallback(w, [](GLFWwindow* win, double, double) { noteInput(win); });
    glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int, int, int) { noteInput(win); });
    glfwSetScrollCallback(w, [](GLFWwindow* win, double, double) { noteInput(win); });
    glfwSetKeyCallback(w, [](GLFWwindow* win, int, int, int, int) { noteInput(win); });
    glfwSetCharCallback(w, [](GLFWwindow* win, unsigned int) { noteInput(win); });
    glfwSetCursorEnterCallback(w, [](GLFWwindow* win, int) { noteInput(win); });
    glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int) { noteInput(win); });
    glfwSetFramebufferSizeCallback(w, [](GLFWwindow* win, int, int) { noteInput(win); });
    glfwSetWindowRefreshCallback(w, noteInput);
    glfwSetWindowIconifyCallback(w, [](GLFWwindow* win, int) { noteInput(win); });
}

int primaryWorkAreaHeight() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return 0;
    int x = 0, y = 0, w = 0, h = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &w, &h);
    return h;
}

void growWindow(int requested) {
    if (glfwGetWindowAttrib(window, GLFW_ICONIFIED)) return;
    GrowthInput in;
    int width = 0, left = 0, right = 0, x = 0;
    glfwGetWindowSize(window, &width, &in.clientHeight);
    glfwGetWindowPos(window, &x, &in.clientTop);
    glfwGetWindowFrameSize(window, &left, &in.frameTop, &right, &in.frameBottom);
    in.requestedHeight = requested;
    // The monitor under the window's centre, else the primary one.
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count && !in.haveWorkArea; ++i) {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        glfwGetMonitorWorkarea(monitors[i], &wx, &wy, &ww, &wh);
        const int cx = x + width / 2, cy = in.clientTop + in.clientHeight / 2;
        if (cx >= wx && cx < wx + ww && cy >= wy && cy < wy + wh) {
            in.haveWorkArea = true;
            in.workTop = wy;
            in.workHeight = wh;
        }
    }
    if (!in.haveWorkArea && count > 0) {
        int wx = 0, ww = 0;
        glfwGetMonitorWorkarea(glfwGetPrimaryMonitor(), &wx, &in.workTop, &ww, &in.workHeight);
        in.haveWorkArea = in.workHeight > 0;
    }
    GrowthPlan plan = planGrowth(in);
    if (!plan.grow) return;
    glfwSetWindowPos(window, x, plan.clientTop);
    glfwSetWindowSize(window, width, plan.clientHeight);
}

// ---- Screenshots for tests and the benchmark ---------------------------------

bool writeScreenshot(const std::string& path) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

// One frame of `drawPanel` into `w`, not yet shown.
void renderFrame(GLFWwindow* w, const std::function<void()>& drawPanel) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    drawPanel();
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(w, &width, &height);
    glViewport(0, 0, width, height);
    const ImVec4& bg = colWindowBackground;
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void closeWindow() {
    // Gone from the screen at once; the rest is tidying up.
    glfwHideWindow(window);
    closeFolderDialog();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
}

GLFWwindow* createContextWindow(int width, int height, const char* title) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // The class the desktop entry's StartupWMClass names, so docks group them.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "varonel-launcher");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "varonel-launcher");
    GLFWwindow* w = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!w) return nullptr;
    glfwMakeContextCurrent(w);
    glfwSwapInterval(1);
    return w;
}

void startImGui(GLFWwindow* w) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // Tab moves between the controls, Space and Enter press, Escape closes a combo.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    applyStyle(ImGui::GetStyle());
    ImGui_ImplGlfw_InitForOpenGL(w, true);
    ImGui_ImplOpenGL3_Init("#version 130");
}

}  // namespace

WindowOpen openWindow() {
    if (!glfwInit()) return WindowOpen::NO_DISPLAY;
    const int height = initialWindowHeight(primaryWorkAreaHeight());
    window = createContextWindow(WINDOW_WIDTH, height, "Varonel Launcher");
    if (!window) {
        glfwTerminate();
        return WindowOpen::NO_GRAPHICS;
    }
    glfwSetWindowPos(window, 100, 100);
    installWakeCallbacks(window);
    glfwShowWindow(window);
    // The height is the whole window's; the client area gives up the frame.
    int left = 0, top = 0, right = 0, bottom = 0;
    glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
    if (top + bottom > 0 && height > top + bottom) glfwSetWindowSize(window, WINDOW_WIDTH, height - top - bottom);

    startImGui(window);
    std::string root;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        root = appState.installation.xplaneRoot;
    }
    boldFont = loadFonts(ImGui::GetIO(), findFonts(root));
    return WindowOpen::OPENED;
}

void runFrameLoop() {
    FramePacing pacing(appState.taskBusy, glfwGetTime());
    // A close while a task changes files waits for its next safe point.
    const auto closeNow = [] {
        if (!glfwWindowShouldClose(window)) return mayEndNow(programClosing, glfwGetTime());
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        return closeRequested(programClosing, glfwGetTime());
    };
    while (!closeNow()) {
        const bool ticking = folderDialogOpen() || ImGui::GetIO().WantTextInput;
        const double wait = pacing.waitSeconds(appState.taskBusy, ticking, glfwGetTime());
        if (wait > 0)
            glfwWaitEventsTimeout(wait);
        else
            glfwPollEvents();
        if (closeNow()) break;
        if (appState.quitRequested && !appState.taskBusy) break;

        startScreenshotScene(pacing.shot, appState.taskBusy, pacing.sceneStarted);
        const bool busy = appState.taskBusy;
        const bool input = inputSeen;
        inputSeen = false;
        if (!pacing.drawsThisTurn(busy, ticking, input, glfwGetTime())) continue;

        renderFrame(window, [] { draw(boldFont); });
        if (pacing.screenshotTaken(busy, glfwGetTime(), writeScreenshot)) break;
        glfwSwapBuffers(window);

        const int requested = requestedClientHeight;
        requestedClientHeight = 0;
        if (requested >= 1) growWindow(requested);
    }
    closeWindow();
}

bool showMessageWindow(const char* text) {
    if (!glfwInit()) return false;
    GLFWwindow* w = createContextWindow(440, 110, "Varonel Launcher");
    if (!w) {
        glfwTerminate();
        return false;
    }
    // In the middle of the primary monitor's work area, in the launcher's own font.
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
        int x = 0, y = 0, width = 0, height = 0;
        glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
        glfwSetWindowPos(w, x + (width - 440) / 2, y + (height - 110) / 2);
    }
    glfwShowWindow(w);
    startImGui(w);
    loadFonts(ImGui::GetIO(), findFonts(""));
    bool done = false;
    while (!done && !glfwWindowShouldClose(w)) {
        glfwWaitEventsTimeout(0.5);
        renderFrame(w, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("##message", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            statusDot(colDim);
            ImGui::TextUnformatted(text);
            ImGui::Dummy(ImVec2(0, 6));
            ImGui::SetCursorPosX(ImGui::GetWindowWidth() - 90);
            // Enter or Escape close it, as the system's message boxes do.
            done = ImGui::Button("OK", ImVec2(70, 0)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                   ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)) ||
                   ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
            ImGui::End();
        });
        glfwSwapBuffers(w);
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(w);
    glfwTerminate();
    return true;
}

}  // namespace varonel
