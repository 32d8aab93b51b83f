#include "ui/win32/win32_backend.h"

#include <algorithm>

#include "ui/win32/windows_api.h"

#include "platform/win32/wide_text.h"
#include "ui/application.h"
#include "ui/forms.h"
#include "ui/nonvisual.h"
#include "ui/win32/gdi_canvas.h"
#include "ui/win32/peers.h"
#include "ui/win32/timer_window.h"

namespace scankeys::ui {

Win32Backend::Win32Backend() : fonts_(std::make_unique<win32::FontCache>()) {}

Win32Backend::~Win32Backend() = default;

bool Win32Backend::Init() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
    if (!InitCommonControlsEx(&controls) || !win32::RegisterWindowClasses()) return false;
    if (!timers_) timers_ = std::make_unique<win32::TimerWindow>();
    return timers_->Ready();
}

std::unique_ptr<WindowPeer> Win32Backend::CreatePeer(WinControl& control) {
    if (auto* form = dynamic_cast<Form*>(&control)) return win32::CreateFormWindow(*form, *this);
    if (auto* sheet = dynamic_cast<TabSheet*>(&control)) return win32::CreateSheetWindow(*sheet, *this);
    if (auto* pages = dynamic_cast<PageControl*>(&control)) return win32::CreatePageControlWindow(*pages, *this);
    if (auto* bar = dynamic_cast<ProgressBar*>(&control)) return win32::CreateProgressWindow(*bar, *this);
    // A panel, or any other windowed control: a plain painted window.
    return win32::CreatePaneWindow(control, *this, dynamic_cast<Panel*>(&control) != nullptr);
}

std::unique_ptr<TimerPeer> Win32Backend::StartTimer(Timer& timer) {
    return timers_ ? timers_->Start(timer) : nullptr;
}

namespace win32 {

std::vector<std::uintptr_t> ThreadDialogs() {
    std::vector<std::uintptr_t> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
            wchar_t name[16] = L"";
            GetClassNameW(window, name, 16);
            if (IsWindowVisible(window) && lstrcmpW(name, L"#32770") == 0)
                reinterpret_cast<std::vector<std::uintptr_t>*>(list)->push_back(reinterpret_cast<std::uintptr_t>(window));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::uintptr_t NewDialog(const std::vector<std::uintptr_t>& before, std::uintptr_t other) {
    for (std::uintptr_t window : ThreadDialogs())
        if (window != other && std::find(before.begin(), before.end(), window) == before.end()) return window;
    return 0;
}

}  // namespace win32

void Win32Backend::ShowError(const std::string& titleSjis, const std::string& textSjis) {
    // Owned by the main form while it is on screen, so that the box stays
    // above a form that stays on top.
    HWND owner = reinterpret_cast<HWND>(ApplicationHandle());
    if (owner && !IsWindowVisible(owner)) owner = nullptr;
    // The panel's keys are meant for the window the user was typing into:
    // it gets the foreground back once the box is answered.
    const HWND typingInto = GetForegroundWindow();
    typingInto_ = reinterpret_cast<std::uintptr_t>(typingInto);
    beforeError_ = win32::ThreadDialogs();
    errorOpen_ = true;
    // Without an owner (before the panel shows) it must not hide behind it.
    const UINT style = MB_OK | MB_ICONSTOP | (owner ? 0 : MB_TOPMOST);
    MessageBoxW(owner, Cp932ToWide(textSjis).c_str(), Cp932ToWide(titleSjis).c_str(), style);
    beforeError_.clear();
    errorOpen_ = false;
    typingInto_ = 0;
    if (typingInto && IsWindow(typingInto) && GetForegroundWindow() != typingInto) SetForegroundWindow(typingInto);
}

void Win32Backend::AnswerError() {
    const HWND box = reinterpret_cast<HWND>(win32::NewDialog(beforeError_));
    if (!box) return;
    const LRESULT defined = SendMessageW(box, DM_GETDEFID, 0, 0);
    const int id = HIWORD(defined) == DC_HASDEFID ? LOWORD(defined) : IDOK;
    // The user's window first: a box that closes while it is not active
    // hands the activation to no one.
    const HWND typingInto = reinterpret_cast<HWND>(typingInto_);
    if (typingInto && IsWindow(typingInto)) SetForegroundWindow(typingInto);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

void Win32Backend::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Not ours to take: put it back for the main loop, and stop here.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Backend::Run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Backend::Terminate() { PostQuitMessage(0); }

std::uintptr_t Win32Backend::ApplicationHandle() {
    Application* app = Application::Instance();
    Form* main = app ? app->MainForm() : nullptr;
    return main && main->Peer() ? main->Peer()->Handle() : 0;
}

}  // namespace scankeys::ui
