// A progress bar: the system's progress control, kept at the model's range
// and position.

#include "ui/win32/native_window.h"
#include "ui/win32/peers.h"

namespace scankeys::ui::win32 {
namespace {

// Pushes the model's state one way: it stores only a reference to the bar, and creation and each
// later position or style change read the bar's fields afresh.
class ProgressWindow final : public NativeWindow {
public:
    ProgressWindow(ProgressBar& bar, Win32Backend& backend) : NativeWindow(bar, backend), bar_(bar) {}

    bool Create() {
        HWND parent = ParentWindow();
        if (!parent) return false;
        const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (bar_.smooth ? PBS_SMOOTH : 0) | (ShouldShow() ? WS_VISIBLE : 0);
        if (!CreateSystemControl(PROGRESS_CLASSW, style, parent)) return false;
        // Needs the window made just above, which starts with the control's own default range
        // rather than the bar's.
        ApplyRange();
        return true;
    }

    void Sync(Change what) override {
        switch (what) {
            case Change::kPosition:
                ApplyRange();  // min and max are plain fields: take them as they are now
                break;
            case Change::kStyle: {
                const LONG_PTR old = GetWindowLongPtrW(window_, GWL_STYLE);
                const LONG_PTR wanted = bar_.smooth ? (old | PBS_SMOOTH) : (old & ~static_cast<LONG_PTR>(PBS_SMOOTH));
                if (wanted != old) SetWindowLongPtrW(window_, GWL_STYLE, wanted);
                ApplyRange();
                // Changing the style bit does not redraw what is already on screen.
                InvalidateRect(window_, nullptr, TRUE);
                break;
            }
            default:
                NativeWindow::Sync(what);
                break;
        }
    }

private:
    void ApplyRange() {
        // The range goes first because the control clips a position to the range it has: with the
        // maximum going from 100 to 200, a position of 150 sent first would end up as 100.
        SendMessageW(window_, PBM_SETRANGE32, static_cast<WPARAM>(bar_.min), static_cast<LPARAM>(bar_.max));
        SendMessageW(window_, PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
    }

    ProgressBar& bar_;
};

}  // namespace

std::unique_ptr<WindowPeer> CreateProgressWindow(ProgressBar& bar, Win32Backend& backend) {
    auto window = std::make_unique<ProgressWindow>(bar, backend);
    // On failure the half-made object is destroyed here and the caller gets null.
    if (!window->Create()) return nullptr;
    return window;
}

}  // namespace scankeys::ui::win32
