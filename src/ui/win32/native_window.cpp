#include "ui/win32/native_window.h"

#include <algorithm>
#include <string>

#include "platform/win32/wide_text.h"
#include "ui/application.h"
#include "ui/win32/dpi.h"
#include "ui/win32/gdi_canvas.h"
#include "ui/win32/peers.h"

namespace scankeys::ui::win32 {

NativeWindow::~NativeWindow() {
    if (!window_) return;
    HWND window = window_;
    // Messages sent while the window dies must not reach a peer half gone.
    Detach();
    DestroyWindow(window);
}

void NativeWindow::Detach() {
    if (systemProcedure_)
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProcedure_));
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    systemProcedure_ = nullptr;
    window_ = nullptr;
}

NativeWindow* NativeWindow::FromHandle(HWND window) {
    // Only windows that run this procedure carry a peer in their user data.
    if (!window || GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&Procedure)) return nullptr;
    return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK NativeWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* peer = static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (peer) {
            peer->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
        }
    }
    auto* peer = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!peer) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Destroyed from outside (with its parent): the peer lets go of it.
        const LRESULT result = peer->Default(message, wParam, lParam);
        peer->Detach();
        return result;
    }
    // No C++ error may unwind through the system's frames: it ends here, in
    // the error display, as at any dispatch point.
    try {
        return peer->OnMessage(message, wParam, lParam);
    } catch (...) {
        if (Application* app = Application::Instance()) app->ShowException(std::current_exception());
        return 0;
    }
}

bool NativeWindow::Create(DWORD exStyle, const wchar_t* windowClass, DWORD style, HWND parent) {
    const Rect bounds = PixelBounds();
    const std::wstring caption = Cp932ToWide(control_.Caption());
    CreateWindowExW(exStyle, windowClass, caption.c_str(), style, bounds.left, bounds.top, std::max(bounds.width, 0),
                    std::max(bounds.height, 0), parent, nullptr, GetModuleHandleW(nullptr), this);
    return window_ != nullptr;  // set by WM_NCCREATE, cleared again if creation failed later
}

bool NativeWindow::CreateSystemControl(const wchar_t* windowClass, DWORD style, HWND parent) {
    const Rect bounds = PixelBounds();
    HWND made = CreateWindowExW(0, windowClass, L"", style, bounds.left, bounds.top, std::max(bounds.width, 0),
                                std::max(bounds.height, 0), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!made) return false;
    window_ = made;
    SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    systemProcedure_ =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    return true;
}

LRESULT NativeWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            // A click on the panel must leave the focus with the window the
            // user types into: the program's keys go there.
            return MA_NOACTIVATE;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            NativeWindow* sender = FromHandle(header.hwndFrom);
            if (sender && sender != this) return sender->OnNotify(header);
            break;
        }
        default:
            break;
    }
    return Default(message, wParam, lParam);
}

LRESULT NativeWindow::OnNotify(const NMHDR&) { return 0; }

LRESULT NativeWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    if (systemProcedure_) return CallWindowProcW(systemProcedure_, window_, message, wParam, lParam);
    return DefWindowProcW(window_, message, wParam, lParam);
}

Rect NativeWindow::ClientRect() const {
    RECT rc{};
    GetClientRect(window_, &rc);
    return UnscaleRect(FromRECT(rc), Dpi());
}

void NativeWindow::Invalidate(const Rect& area) {
    const RECT rc = ToRECT(ScaleRect(area, Dpi()));
    InvalidateRect(window_, &rc, FALSE);  // painted whole, never erased first
}

void NativeWindow::Sync(Change what) {
    switch (what) {
        case Change::kBounds: {
            const Rect b = PixelBounds();
            SetWindowPos(window_, nullptr, b.left, b.top, std::max(b.width, 0), std::max(b.height, 0),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case Change::kCaption:
            SetWindowTextW(window_, Cp932ToWide(control_.Caption()).c_str());
            break;
        case Change::kVisible:
            UpdateVisibility();
            break;
        case Change::kColor:
        case Change::kFont:
            InvalidateRect(window_, nullptr, FALSE);
            break;
        default:
            break;
    }
}

void NativeWindow::UpdateVisibility() {
    const bool shown = (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != ShouldShow()) ShowWindow(window_, shown ? SW_HIDE : SW_SHOWNOACTIVATE);
}

int NativeWindow::Dpi() const {
    const WinControl* top = control_.Parent();
    if (top) {
        while (top->Parent()) top = top->Parent();
        if (const auto* peer = dynamic_cast<const NativeWindow*>(top->Peer())) return peer->Dpi();
    }
    return window_ ? WindowDpi(window_) : SystemDpi();
}

Rect NativeWindow::PixelBounds() const {
    const Rect& bounds = control_.Bounds();
    const int dpi = Dpi();
    Rect pixels = ScaleRect(bounds, dpi);
    // Rounding may make the parent's client area a pixel larger or smaller
    // than the scaled model says: what fills it in the model fills it here.
    RECT client{};
    if (HWND parent = ParentWindow(); parent && GetClientRect(parent, &client)) {
        if (bounds.Right() == Unscale(client.right, dpi)) pixels.width = client.right - pixels.left;
        if (bounds.Bottom() == Unscale(client.bottom, dpi)) pixels.height = client.bottom - pixels.top;
    }
    return pixels;
}

HWND NativeWindow::ParentWindow() const {
    const WinControl* parent = control_.Parent();
    return parent && parent->Peer() ? reinterpret_cast<HWND>(parent->Peer()->Handle()) : nullptr;
}

bool RegisterWindowClasses() {
    // The program's own icon when its resources hold one (the taskbar and
    // Alt+Tab show it), else the system's.
    HINSTANCE module = GetModuleHandleW(nullptr);
    HICON icon = LoadIconW(module, kAppIconName);
    HICON smallIcon = static_cast<HICON>(LoadImageW(module, kAppIconName, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    for (const wchar_t* name : {kFormClass, kPaneClass}) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = NativeWindow::Procedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = icon;
        windowClass.hIconSm = smallIcon;
        windowClass.lpszClassName = name;
        // A panel's edge follows its size: repaint it whole when it changes
        // (the paint is buffered, so this does not flicker).
        if (name == kPaneClass) windowClass.style = CS_HREDRAW | CS_VREDRAW;
        // No background brush: the windows paint every pixel themselves.
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    return true;
}

}  // namespace scankeys::ui::win32
