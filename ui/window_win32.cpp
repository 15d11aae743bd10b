// The window on Windows: Win32 with a Direct3D 11 swap chain and Dear ImGui's
// Win32 and Direct3D 11 layers, a notification-area icon, and the system's
// message box for the one message shown before anything else runs.
//
// The loop rests as ui/frame_pacing.h says, waiting for messages with a
// time-out (MsgWaitForMultipleObjectsEx).
//
// Minimising hides the window only when the tray icon was added: without it a
// hidden window could never be brought back.
//
// On a screen of more than 96 DPI the panel keeps its layout in 96-DPI pixels
// and is drawn scaled: the fonts are rasterised at the scaled size (so text
// stays sharp), the input is scaled down and the drawn vertices up. The
// window follows a monitor change (WM_DPICHANGED) to the system's rectangle.
//
// Implemented:
//  [x] the window class, the window 900 pixels wide and as tall as the work area allows, growing when the list needs it
//  [x] the Direct3D 11 device (11_0, else 10_0) and swap chain; failure ends the program with exit code 1
//  [x] the dark title bar through DwmSetWindowAttribute, looked up at run time
//  [x] the tray icon: minimise hides, a left click brings the window back
//  [x] a resting loop: messages with a time-out, frames while a task runs or after input
//  [x] screenshots read back from the back buffer (VARONEL_SCREENSHOT), with a picture open (VARONEL_SCREENSHOT_PICTURE)
//  [x] per-monitor DPI: fonts and sizes scaled at start and on WM_DPICHANGED
//  [x] the "already running" message box
//  [x] a close while a task changes files waits for the task's next safe point (actions/closing.h)
//  [x] keyboard navigation between controls
// Missing:
//  [ ] a tray menu (the tray icon only brings the window back)
#include "ui/window_win32.h"
#include "ui/window.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <d3d11.h>
#include <shellapi.h>

#include <backends/imgui_impl_dx11.h>
#include <backends/imgui_impl_win32.h>
#include <imgui.h>
#include <stb_image_write.h>

#include "actions/closing.h"
#include "core/app_state.h"
#include "ui/folder_dialog.h"
#include "ui/frame_pacing.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/style.h"
#include "ui/window_rules.h"

// Declared by the library's header only inside "#if 0", to keep <windows.h> out of it.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace varonel {

HWND mainWindow = nullptr;

namespace {

constexpr const wchar_t* CLASS_NAME = L"VaronelLauncher";
constexpr const wchar_t* TITLE = L"Varonel Launcher";
constexpr int ICON_RESOURCE = 101;
constexpr UINT TRAY_ICON_ID = 1;
constexpr int WINDOW_WIDTH = 900;
constexpr UINT SYSTEM_TIMER = 0x118;  // WM_SYSTIMER, not in the public headers

struct Graphics {
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    ID3D11RenderTargetView* target = nullptr;
};

Graphics graphics;
HINSTANCE instance = nullptr;
bool trayAdded = false;
ImFont* boldFont = nullptr;
std::string fontRoot;  // the X-Plane folder known at start; Browse does not reload fonts
float uiScale = 1.0f;  // the monitor's DPI over 96
bool inputSeen = true;

template <typename T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

bool createTarget() {
    ID3D11Texture2D* backBuffer = nullptr;
    if (FAILED(graphics.swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer)))) return false;
    const HRESULT made = graphics.device->CreateRenderTargetView(backBuffer, nullptr, &graphics.target);
    backBuffer->Release();
    return SUCCEEDED(made);
}

void releaseGraphics() {
    release(graphics.target);
    release(graphics.swapChain);
    release(graphics.context);
    release(graphics.device);
}

bool createGraphics(HWND window) {
    DXGI_SWAP_CHAIN_DESC chain{};
    chain.BufferCount = 2;
    chain.BufferDesc.Width = 0;  // taken from the window
    chain.BufferDesc.Height = 0;
    chain.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    chain.BufferDesc.RefreshRate = {60, 1};
    chain.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    chain.OutputWindow = window;
    chain.SampleDesc = {1, 0};
    chain.Windowed = TRUE;
    chain.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    chain.Flags = 0;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL level{};
    if (FAILED(::D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2,
                                               D3D11_SDK_VERSION, &chain, &graphics.swapChain, &graphics.device, &level,
                                               &graphics.context)) ||
        !createTarget()) {
        releaseGraphics();
        return false;
    }
    return true;
}

// Attribute 20 is the dark title bar; systems before Windows 10 20H1 number it 19.
void askForDarkTitleBar(HWND window) {
    HMODULE dwm = ::LoadLibraryW(L"dwmapi.dll");
    if (!dwm) return;
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    auto set = reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmSetWindowAttribute")));
    if (!set) return;
    const BOOL dark = TRUE;
    if (FAILED(set(window, 20, &dark, sizeof dark))) set(window, 19, &dark, sizeof dark);
}

NOTIFYICONDATAW trayData(HICON icon) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = mainWindow;
    data.uID = TRAY_ICON_ID;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TRAY_CALLBACK_MESSAGE;
    data.hIcon = icon;
    wcsncpy(data.szTip, TITLE, std::size(data.szTip) - 1);
    return data;
}

int primaryWorkAreaHeight() {
    RECT work{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 0;
    return work.bottom - work.top;
}

void growWindow(int requested) {
    if (!mainWindow || ::IsIconic(mainWindow)) return;
    RECT client{}, outer{};
    if (!::GetClientRect(mainWindow, &client) || !::GetWindowRect(mainWindow, &outer)) return;
    POINT clientTop{0, 0};
    ::ClientToScreen(mainWindow, &clientTop);
    GrowthInput in;
    in.clientHeight = client.bottom;
    in.requestedHeight = requested;
    in.clientTop = clientTop.y;
    in.frameTop = clientTop.y - outer.top;
    in.frameBottom = outer.bottom - (clientTop.y + client.bottom);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST), &monitor)) {
        in.haveWorkArea = true;
        in.workTop = monitor.rcWork.top;
        in.workHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    }
    const GrowthPlan plan = planGrowth(in);
    if (!plan.grow) return;
    ::SetWindowPos(mainWindow, nullptr, outer.left, plan.clientTop - in.frameTop, outer.right - outer.left,
                   plan.clientHeight + in.frameTop + in.frameBottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame in the back buffer, read through a staging copy before it is
// presented, as an opaque PNG.
bool writeScreenshot(const std::string& path) {
    ID3D11Texture2D* backBuffer = nullptr;
    if (FAILED(graphics.swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer)))) return false;
    D3D11_TEXTURE2D_DESC desc{};
    backBuffer->GetDesc(&desc);
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    bool written = false;
    if (SUCCEEDED(graphics.device->CreateTexture2D(&desc, nullptr, &staging))) {
        graphics.context->CopyResource(staging, backBuffer);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (SUCCEEDED(graphics.context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
            const int width = static_cast<int>(desc.Width), height = static_cast<int>(desc.Height);
            std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y) {
                const auto* row =
                    static_cast<const unsigned char*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch;
                unsigned char* out = pixels.data() + static_cast<size_t>(y) * width * 4;
                std::copy(row, row + width * 4, out);
                for (int x = 0; x < width; ++x) out[x * 4 + 3] = 255;
            }
            graphics.context->Unmap(staging, 0);
            written = stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
        }
        staging->Release();
    }
    backBuffer->Release();
    return written;
}

// The fonts at the current scale; the panel measures in 96-DPI pixels.
void loadScaledFonts() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    boldFont = loadFonts(io, findFonts(fontRoot), uiScale);
    io.FontGlobalScale = 1.0f / uiScale;
}

// What the library laid out in 96-DPI pixels, drawn at the screen's.
void scaleDrawData(ImDrawData* data) {
    if (uiScale == 1.0f) return;
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (ImDrawVert& vertex : data->CmdLists[i]->VtxBuffer) {
            vertex.pos.x *= uiScale;
            vertex.pos.y *= uiScale;
        }
    data->ScaleClipRects(ImVec2(uiScale, uiScale));
    data->DisplaySize = ImVec2(data->DisplaySize.x * uiScale, data->DisplaySize.y * uiScale);
}

void renderFrame() {
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(io.DisplaySize.x / uiScale, io.DisplaySize.y / uiScale);
    if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / uiScale, io.MousePos.y / uiScale);
    ImGui::NewFrame();
    draw(boldFont);
    ImGui::Render();
    scaleDrawData(ImGui::GetDrawData());
    const ImVec4& bg = colWindowBackground;
    const float clear[4] = {bg.x, bg.y, bg.z, 1.0f};
    graphics.context->OMSetRenderTargets(1, &graphics.target, nullptr);
    graphics.context->ClearRenderTargetView(graphics.target, clear);
    ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
}

void closeWindow() {
    removeTrayIcon();
    ImGui_ImplDX11_Shutdown();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    releaseGraphics();
    ::DestroyWindow(mainWindow);
    mainWindow = nullptr;
    ::UnregisterClassW(CLASS_NAME, instance);
}

}  // namespace

void drawFrame() {
    renderFrame();
    graphics.swapChain->Present(1, 0);
}

bool addTrayIcon(HICON icon) {
    if (!mainWindow || !icon) return false;
    NOTIFYICONDATAW data = trayData(icon);
    trayAdded = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return trayAdded;
}

void removeTrayIcon() {
    if (!trayAdded) return;
    NOTIFYICONDATAW data = trayData(nullptr);
    data.uFlags = 0;
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    trayAdded = false;
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (ImGui_ImplWin32_WndProcHandler(window, message, wParam, lParam)) return 1;
    switch (message) {
        case WM_SIZE:
            if (!graphics.device) return 0;
            if (wParam == SIZE_MINIMIZED) {
                if (trayAdded) ::ShowWindow(window, SW_HIDE);
                return 0;
            }
            release(graphics.target);
            graphics.swapChain->ResizeBuffers(0, LOWORD(lParam), HIWORD(lParam), DXGI_FORMAT_UNKNOWN, 0);
            createTarget();
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xfff0) == SC_KEYMENU) return 0;  // Alt alone opens no window menu
            break;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            uiScale = HIWORD(wParam) / 96.0f;
            if (ImGui::GetCurrentContext()) {
                loadScaledFonts();
                ImGui_ImplDX11_InvalidateDeviceObjects();  // the font texture is made again at the next frame
            }
            return 0;
        }
        case TRAY_CALLBACK_MESSAGE:
            if (lParam == WM_LBUTTONUP || lParam == WM_LBUTTONDBLCLK) {
                ::ShowWindow(window, SW_SHOW);
                ::ShowWindow(window, SW_RESTORE);
                ::SetForegroundWindow(window);
            }
            return 0;
        case WM_CLOSE:
            // A close while a task changes files waits for its next safe point:
            // the frame loop ends the window once the task has stopped.
            if (closeRequested(programClosing, secondsNow())) ::DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            removeTrayIcon();
            ::PostQuitMessage(0);
            return 0;
        default: break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

WindowOpen openWindow() {
    instance = ::GetModuleHandleW(nullptr);
    const auto icon = static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(ICON_RESOURCE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.lpszClassName = CLASS_NAME;
    if (!::RegisterClassExW(&windowClass)) return WindowOpen::NO_DISPLAY;
    // The size rules hold in 96-DPI pixels.
    uiScale = ImGui_ImplWin32_GetDpiScaleForMonitor(::MonitorFromPoint(POINT{100, 100}, MONITOR_DEFAULTTOPRIMARY));
    const int height = initialWindowHeight(static_cast<int>(primaryWorkAreaHeight() / uiScale));
    mainWindow =
        ::CreateWindowW(CLASS_NAME, TITLE, WS_OVERLAPPEDWINDOW, 100, 100, static_cast<int>(WINDOW_WIDTH * uiScale),
                        static_cast<int>(height * uiScale), nullptr, nullptr, instance, nullptr);
    if (!mainWindow) {
        ::UnregisterClassW(CLASS_NAME, instance);
        return WindowOpen::NO_DISPLAY;
    }
    if (!createGraphics(mainWindow)) {
        ::DestroyWindow(mainWindow);
        mainWindow = nullptr;
        ::UnregisterClassW(CLASS_NAME, instance);
        return WindowOpen::NO_GRAPHICS;
    }
    askForDarkTitleBar(mainWindow);
    addTrayIcon(icon);
    ::ShowWindow(mainWindow, SW_SHOWDEFAULT);
    ::UpdateWindow(mainWindow);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    applyStyle(ImGui::GetStyle());
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        fontRoot = appState.installation.xplaneRoot;
    }
    loadScaledFonts();
    ImGui_ImplWin32_Init(mainWindow);
    ImGui_ImplDX11_Init(graphics.device, graphics.context);
    return WindowOpen::OPENED;
}

void runFrameLoop() {
    FramePacing pacing(appState.taskBusy, secondsNow());
    for (;;) {
        const bool ticking = folderDialogOpen() || ImGui::GetIO().WantTextInput;
        const double wait = pacing.waitSeconds(appState.taskBusy, ticking, secondsNow());
        if (wait > 0)
            ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(wait * 1000), QS_ALLINPUT,
                                          MWMO_INPUTAVAILABLE);
        bool quit = false;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
            if (message.message == WM_QUIT) quit = true;
            // Timers are no news: the system's own (0x118, the caret's and the
            // tool tips') arrive a few times a second and would keep drawing.
            if (message.message != WM_TIMER && message.message != SYSTEM_TIMER) inputSeen = true;
        }
        if (quit) break;
        if (appState.quitRequested && !appState.taskBusy) break;
        if (programClosing.closes > 0 && mayEndNow(programClosing, secondsNow())) {
            ::DestroyWindow(mainWindow);
            continue;  // WM_DESTROY posts the quit message
        }

        startScreenshotScene(pacing.shot, appState.taskBusy, pacing.sceneStarted);
        const bool busy = appState.taskBusy;
        const bool input = inputSeen;
        inputSeen = false;
        if (!pacing.drawsThisTurn(busy, ticking, input, secondsNow())) continue;

        renderFrame();
        if (pacing.screenshotTaken(busy, secondsNow(), writeScreenshot)) break;
        graphics.swapChain->Present(1, 0);

        const int requested = requestedClientHeight;
        requestedClientHeight = 0;
        if (requested >= 1) growWindow(static_cast<int>(requested * uiScale));
    }
    closeWindow();
}

bool showMessageWindow(const char* text) {
    ::MessageBoxA(nullptr, text, "Varonel Launcher", MB_OK | MB_ICONINFORMATION);
    return true;
}

}  // namespace varonel
