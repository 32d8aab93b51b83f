// A form: a top-level window whose bounds are its outer frame in screen
// coordinates. It never takes the activation from the window the user types
// into, since the program's keys are meant for that window.

#include <exception>

#include "ui/application.h"
#include "ui/forms.h"
#include "ui/win32/canvas_window.h"
#include "ui/win32/gdi_canvas.h"
#include "ui/win32/peers.h"

namespace scankeys::ui::win32 {
namespace {

// The style bits that follow the form's flags; the rest belong to the system.
constexpr LONG_PTR kFlagStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

class FormWindow final : public CanvasWindow {
public:
    FormWindow(Form& form, Win32Backend& backend) : CanvasWindow(form, backend), form_(form) {}

    bool Create() {
        // WS_EX_APPWINDOW keeps a taskbar button, which WS_EX_NOACTIVATE would drop.
        const DWORD exStyle = WS_EX_NOACTIVATE | WS_EX_APPWINDOW | (form_.stayOnTop ? WS_EX_TOPMOST : 0);
        return CanvasWindow::Create(exStyle, kFormClass, static_cast<DWORD>(Style()), form_.Bounds(), nullptr);
    }

    void Sync(Change what) override {
        switch (what) {
            case Change::kStyle:
                ApplyFlags();
                break;
            case Change::kVisible: {
                // The flags are plain fields, often set after the window was
                // made: showing is the last moment to apply them.
                if (ModelVisible()) ApplyFlags();
                CanvasWindow::Sync(what);
                break;
            }
            default:
                CanvasWindow::Sync(what);
                break;
        }
    }

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_CLOSE:
                // An error of the close handler is shown and the form stays.
                try {
                    form_.Close();
                } catch (...) {
                    if (Application* app = Application::Instance()) app->ShowException(std::current_exception());
                }
                return 0;
            case WM_WINDOWPOSCHANGED:
                ReportBounds(*reinterpret_cast<const WINDOWPOS*>(lParam));
                break;
            default:
                break;
        }
        return CanvasWindow::OnMessage(message, wParam, lParam);
    }

private:
    LONG_PTR Style() const {
        LONG_PTR style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        if (form_.sizeable) style |= WS_THICKFRAME;
        if (form_.minimizeBox) style |= WS_MINIMIZEBOX;
        if (form_.maximizeBox) style |= WS_MAXIMIZEBOX;
        return style;
    }

    // Keeps the outer frame where it is; the client area follows the new frame.
    void ApplyFlags() {
        const LONG_PTR old = GetWindowLongPtrW(window_, GWL_STYLE);
        const LONG_PTR wanted = (old & ~kFlagStyles) | (Style() & kFlagStyles);
        const bool topmost = (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        if (wanted == old && topmost == form_.stayOnTop) return;
        if (wanted != old) SetWindowLongPtrW(window_, GWL_STYLE, wanted);
        // Topmost can only be changed by a move in the z-order.
        UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED;
        if (topmost == form_.stayOnTop) flags |= SWP_NOZORDER;
        SetWindowPos(window_, form_.stayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    }

    void ReportBounds(const WINDOWPOS& pos) {
        const bool moved = !(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED);
        // A minimised window sits far off screen: not a place to keep.
        if (!moved || IsIconic(window_)) return;
        RECT outer;
        GetWindowRect(window_, &outer);
        form_.NativeBoundsChanged(FromRECT(outer));
    }

    Form& form_;
};

}  // namespace

std::unique_ptr<WindowPeer> CreateFormWindow(Form& form, Win32Backend& backend) {
    auto window = std::make_unique<FormWindow>(form, backend);
    if (!window->Create()) return nullptr;
    return window;
}

}  // namespace scankeys::ui::win32
