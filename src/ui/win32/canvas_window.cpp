/*
 * Paints a window's background colour, its frame and then its graphic children. WM_PAINT draws
 * them into an off-screen bitmap and copies the finished picture across, while WM_PRINTCLIENT
 * draws straight onto the caller's device context. Both end in PaintOn, which takes client pixels
 * whatever the target.
 */
#include "ui/win32/canvas_window.h"

#include "ui/win32/dpi.h"
#include "ui/win32/gdi_canvas.h"
#include "ui/win32/win32_backend.h"

namespace scankeys::ui::win32 {
namespace {

// An off-screen copy of part of a window; null members when GDI is short of memory.
class OffscreenBitmap {
public:
    OffscreenBitmap(HDC screen, int width, int height)
        : dc_(CreateCompatibleDC(screen)), bitmap_(CreateCompatibleBitmap(screen, width, height)) {
        // Stays null unless both objects exist and the selection worked, so Dc() has one thing to
        // test.
        if (dc_ && bitmap_) old_ = SelectObject(dc_, bitmap_);
    }
    ~OffscreenBitmap() {
        // GDI does not delete a bitmap still selected into a device context, so the original goes
        // back first.
        if (old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    OffscreenBitmap(const OffscreenBitmap&) = delete;
    OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;
    HDC Dc() const { return old_ ? dc_ : nullptr; }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

LRESULT CanvasWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel; erasing first would flash
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window_, &ps);
            struct EndPaintAtExit {
                HWND window;
                PAINTSTRUCT& ps;
                ~EndPaintAtExit() { EndPaint(window, &ps); }
            } end{window_, ps};
            PaintBuffered(dc, ps.rcPaint);
            return 0;
        }
        case WM_PRINTCLIENT: {
            RECT client;
            GetClientRect(window_, &client);
            PaintOn(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        default:
            return NativeWindow::OnMessage(message, wParam, lParam);
    }
}

void CanvasWindow::PaintBuffered(HDC dc, const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    OffscreenBitmap offscreen(dc, width, height);
    HDC buffer = offscreen.Dc();
    if (!buffer) {
        PaintOn(dc, area);
        return;
    }
    // Puts area's corner on the bitmap's origin: for an area starting at (30, 40), client pixel
    // (30, 40) is drawn at bitmap pixel (0, 0).
    SetViewportOrgEx(buffer, -area.left, -area.top, nullptr);
    PaintOn(buffer, area);
    // BitBlt reads its source in logical coordinates, so the shift is undone for (0, 0) to mean
    // the bitmap's corner.
    SetViewportOrgEx(buffer, 0, 0, nullptr);
    BitBlt(dc, area.left, area.top, width, height, buffer, 0, 0, SRCCOPY);
}

void CanvasWindow::PaintOn(HDC dc, const RECT& area) {
    SetDCBrushColor(dc, ToColorRef(control_.GetColor()));
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    PaintFrame(dc);
    const int dpi = Dpi();
    GdiCanvas canvas(dc, backend_.Fonts(), dpi);
    // Rounded outwards, so that a child at the edge of area is not missed.
    control_.PaintGraphicChildren(canvas, UnscaleCovering(FromRECT(area), dpi));
}

}  // namespace scankeys::ui::win32
