// A form: a top-level window whose bounds are its outer frame in screen
// coordinates. It never takes the activation from the window the user types
// into, since the program's keys are meant for that window.
//
// The bounds are the frame as a program that is not DPI-aware sees it: the
// place in units of the primary monitor at 96 DPI, the size a 96-DPI client
// area plus a 96-DPI frame. So settings keep the window where the user put
// it whatever the screen. On screen the client area is scaled to the
// window's own density times the form's zoom, and the system's frame for
// that density goes round it.

#include <algorithm>
#include <cstdint>
#include <exception>

#include "ui/application.h"
#include "ui/forms.h"
#include "ui/win32/canvas_window.h"
#include "ui/win32/dpi.h"
#include "ui/win32/gdi_canvas.h"
#include "ui/win32/peers.h"

namespace scankeys::ui::win32 {
namespace {

// The style bits that follow the form's flags; the rest belong to the system.
constexpr LONG_PTR kFlagStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

int FrameWidth(const RECT& frame) { return frame.right - frame.left; }
int FrameHeight(const RECT& frame) { return frame.bottom - frame.top; }

// Every windowed control below parent takes the window's new density: its
// place and its font (a page control places its sheets again with both).
void Rescale(const WinControl& parent) {
    for (Control* child : parent.Controls()) {
        auto* windowed = dynamic_cast<WinControl*>(child);
        if (!windowed || !windowed->Peer()) continue;
        windowed->Peer()->Sync(Change::kBounds);
        windowed->Peer()->Sync(Change::kFont);
        Rescale(*windowed);
    }
}

class FormWindow final : public CanvasWindow {
public:
    FormWindow(Form& form, Win32Backend& backend) : CanvasWindow(form, backend), form_(form), dpi_(SystemDpi()) {}

    bool Create() {
        if (!CanvasWindow::Create(ExStyle(), kFormClass, static_cast<DWORD>(Style()), nullptr)) return false;
        // Laid out for the primary monitor; a window that the system put on
        // another takes that monitor's density.
        if (const int dpi = WindowDpi(window_); dpi != dpi_) ChangeDpi(dpi, PixelBounds());
        return true;
    }

    // What the model is scaled by: the density and the zoom together.
    int Dpi() const override { return ZoomedDpi(dpi_, form_.Zoom()); }

    void Sync(Change what) override {
        switch (what) {
            case Change::kStyle:
                ApplyFlags();
                break;
            case Change::kZoom:
                // The same frame grown or shrunk from its top left, laid
                // out anew; on screen still, should it have grown off it.
                Relayout(PixelBounds());
                if (ModelVisible()) KeepOnScreen();
                break;
            case Change::kVisible: {
                // The flags are plain fields, often set after the window was
                // made: showing is the last moment to apply them, and to
                // bring a window that is on no screen onto one.
                if (ModelVisible()) {
                    ApplyFlags();
                    KeepOnScreen();
                }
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
            case WM_DISPLAYCHANGE:
                // A monitor may have gone, and the window with it.
                KeepOnScreen();
                break;
            case WM_DPICHANGED: {
                // Moved to a monitor of another density: laid out anew at it,
                // in the frame that the system suggests.
                const int dpi = LOWORD(wParam);
                if (dpi > 0) ChangeDpi(dpi, FromRECT(*reinterpret_cast<const RECT*>(lParam)));
                return 0;
            }
            default:
                break;
        }
        return CanvasWindow::OnMessage(message, wParam, lParam);
    }

    // The frame on screen for the model's frame.
    Rect PixelBounds() const override {
        const Rect& model = form_.Bounds();
        const RECT modelFrame = NonClientFrame(CurrentStyle(), CurrentExStyle(), kModelDpi);
        const RECT frame = NonClientFrame(CurrentStyle(), CurrentExStyle(), dpi_);
        const int system = SystemDpi();
        const int clientWidth = ClampToInt(std::int64_t{model.width} - FrameWidth(modelFrame));
        const int clientHeight = ClampToInt(std::int64_t{model.height} - FrameHeight(modelFrame));
        return Rect{Scale(model.left, system), Scale(model.top, system),
                    ClampToInt(std::int64_t{Scale(clientWidth, Dpi())} + FrameWidth(frame)),
                    ClampToInt(std::int64_t{Scale(clientHeight, Dpi())} + FrameHeight(frame))};
    }

private:
    // The model's frame for a frame on screen: PixelBounds undone.
    Rect ModelBounds(const Rect& pixels) const {
        const RECT modelFrame = NonClientFrame(CurrentStyle(), CurrentExStyle(), kModelDpi);
        const RECT frame = NonClientFrame(CurrentStyle(), CurrentExStyle(), dpi_);
        const int system = SystemDpi();
        const int clientWidth = ClampToInt(std::int64_t{pixels.width} - FrameWidth(frame));
        const int clientHeight = ClampToInt(std::int64_t{pixels.height} - FrameHeight(frame));
        return Rect{Unscale(pixels.left, system), Unscale(pixels.top, system),
                    ClampToInt(std::int64_t{Unscale(clientWidth, Dpi())} + FrameWidth(modelFrame)),
                    ClampToInt(std::int64_t{Unscale(clientHeight, Dpi())} + FrameHeight(modelFrame))};
    }

    void ChangeDpi(int dpi, const Rect& frame) {
        dpi_ = dpi;
        Relayout(frame);
    }

    void Relayout(const Rect& frame) {
        SetWindowPos(window_, nullptr, frame.left, frame.top, std::max(frame.width, 0), std::max(frame.height, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Rescale(form_);
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    DWORD ExStyle() const {
        // WS_EX_APPWINDOW keeps a taskbar button, which WS_EX_NOACTIVATE would drop.
        return WS_EX_NOACTIVATE | WS_EX_APPWINDOW | (form_.stayOnTop ? WS_EX_TOPMOST : 0);
    }
    // The styles the window has, or will have when it is made.
    DWORD CurrentStyle() const {
        return static_cast<DWORD>(window_ ? GetWindowLongPtrW(window_, GWL_STYLE) : Style());
    }
    DWORD CurrentExStyle() const {
        return static_cast<DWORD>(window_ ? GetWindowLongPtrW(window_, GWL_EXSTYLE) : ExStyle());
    }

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

    // A frame on no monitor (a place kept from another screen, a monitor
    // unplugged) moves onto the nearest monitor's work area, keeping its
    // size where it fits. A zoomed frame grew from where the user put it, so
    // it moves as soon as it runs off that work area at all. The model
    // follows, so the close writes that place.
    void KeepOnScreen() {
        RECT frame;
        if (IsIconic(window_) || !GetWindowRect(window_, &frame)) return;
        const bool onAMonitor = MonitorFromRect(&frame, MONITOR_DEFAULTTONULL) != nullptr;
        if (onAMonitor && form_.Zoom() == 100) return;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor)) return;
        const RECT& work = monitor.rcWork;
        if (onAMonitor && frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
            frame.bottom <= work.bottom)
            return;
        const LONG width = std::clamp(frame.right - frame.left, LONG{0}, work.right - work.left);
        const LONG height = std::clamp(frame.bottom - frame.top, LONG{0}, work.bottom - work.top);
        const LONG left = std::clamp(frame.left, work.left, work.right - width);
        const LONG top = std::clamp(frame.top, work.top, work.bottom - height);
        SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void ReportBounds(const WINDOWPOS& pos) {
        const bool moved = !(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED);
        // A minimised window sits far off screen: not a place to keep.
        if (!moved || IsIconic(window_)) return;
        RECT outer;
        GetWindowRect(window_, &outer);
        const Rect pixels = FromRECT(outer);
        // A frame where the model puts it keeps the model's numbers, however
        // the rounding went.
        form_.NativeBoundsChanged(pixels == PixelBounds() ? form_.Bounds() : ModelBounds(pixels));
    }

    Form& form_;
    int dpi_;  // the density the window is laid out at
};

}  // namespace

std::unique_ptr<WindowPeer> CreateFormWindow(Form& form, Win32Backend& backend) {
    auto window = std::make_unique<FormWindow>(form, backend);
    if (!window->Create()) return nullptr;
    return window;
}

}  // namespace scankeys::ui::win32
