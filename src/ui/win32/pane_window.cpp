// Panels and other plain windowed controls: a child window in the control's
// colour that paints its graphic children.

#include "ui/win32/canvas_window.h"
#include "ui/win32/peers.h"

namespace scankeys::ui::win32 {
namespace {

class PaneWindow final : public CanvasWindow {
public:
    PaneWindow(WinControl& control, Win32Backend& backend, bool raised)
        : CanvasWindow(control, backend), raised_(raised) {}

    bool Create() {
        HWND parent = ParentWindow();
        if (!parent) return false;
        const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (ShouldShow() ? WS_VISIBLE : 0);
        return CanvasWindow::Create(0, kPaneClass, style, parent);
    }

protected:
    // The edge is drawn inside the client area, which keeps its full size:
    // children are laid out over the whole panel.
    void PaintFrame(HDC dc) override {
        if (!raised_) return;
        RECT client;
        GetClientRect(window_, &client);
        DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
    }

private:
    bool raised_;
};

}  // namespace

std::unique_ptr<WindowPeer> CreatePaneWindow(WinControl& control, Win32Backend& backend, bool raised) {
    auto window = std::make_unique<PaneWindow>(control, backend, raised);
    if (!window->Create()) return nullptr;
    return window;
}

}  // namespace scankeys::ui::win32
