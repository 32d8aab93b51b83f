/*
 * Gives the backend's tests their tools for looking at real windows and pixels. Bitmap draws into
 * memory that can be read back, and Ink finds what was drawn by comparing pixels with the
 * background. DialogWatcher runs a thread beside the test, since a modal dialog holds the test's
 * own thread; Seen joins that thread before it reads the result, so the two don't touch it at
 * once.
 */
#include "ui_test_support.h"

#include <algorithm>

namespace scankeys::ui::testing {

Rect RectInParent(HWND window) {
    RECT rc;
    GetWindowRect(window, &rc);
    // A top-level window has the desktop as its ancestor here, and its rectangle stays in screen
    // coordinates.
    if (HWND parent = GetAncestor(window, GA_PARENT); parent && parent != GetDesktopWindow())
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return Rect{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

void UiTest::TearDown() {
    // A test that ended the application leaves WM_QUIT behind: not for the next one.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

Bitmap::Bitmap(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<const std::uint32_t*>(bits);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
}

Bitmap::~Bitmap() {
    // GDI can't delete a bitmap while it is selected into a context, so the old one goes back
    // first.
    if (old_) SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

COLORREF Bitmap::At(int x, int y) const {
    // GDI may still hold drawing calls in its batch; the memory is current after the flush.
    GdiFlush();
    const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * width_ + x];  // 0x00RRGGBB
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void Bitmap::Fill(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
}

Rect Bitmap::Ink(COLORREF background) const {
    // Starts inside out, so the first inked pixel sets all four sides, and right stays -1 when
    // there is none.
    int left = width_, top = height_, right = -1, bottom = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (At(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return Rect{};
    // Both ends are included: ink from x = 3 to x = 7 is 5 wide.
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

DialogWatcher::DialogWatcher(std::function<void(HWND)> answer)
    : answer_(std::move(answer)), thread_(&DialogWatcher::Watch, this, GetCurrentThreadId()) {}

DialogWatcher::~DialogWatcher() {
    if (thread_.joinable()) thread_.join();
}

DialogSeen DialogWatcher::Seen() {
    if (thread_.joinable()) thread_.join();
    return seen_;
}

void DialogWatcher::PressOk(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

void DialogWatcher::Watch(DWORD threadId) {
    // Ends the wait after 20 seconds, so that joining the thread can't hang when no dialog comes.
    const ULONGLONG deadline = GetTickCount64() + 20000;
    HWND dialog = nullptr;
    while (!(dialog = scankeys::testing::FindDialogOfThread(threadId)) && GetTickCount64() < deadline) Sleep(20);
    if (!dialog) return;
    seen_ = scankeys::testing::DescribeDialog(dialog);
    answer_(dialog);
}

}  // namespace scankeys::ui::testing
