/*
 * Converts lengths and rectangles between the 96-DPI model and screen pixels, and asks Windows for
 * densities and frame sizes. The conversions multiply in 64 bits and then go through a few shared
 * division helpers that fix the rounding. The density queries prefer the newer user32 functions,
 * looked up at run time, and fall back to older calls.
 */
#include "ui/win32/dpi.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace scankeys::ui::win32 {
namespace {

// n / d rounded half away from zero, for d > 0, kept within int.
int RoundDiv(std::int64_t n, std::int64_t d) {
    // Adds half the divisor before dividing, and mirrors negatives because C++ division truncates
    // towards zero. A length of 5 at 144 DPI is 720 / 96 = 7.5, giving 1536 / 192 = 8; -5 gives
    // -8.
    const std::int64_t q = n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
    return static_cast<int>(std::clamp<std::int64_t>(q, INT_MIN, INT_MAX));
}

// n / d rounded down and up, for d > 0.
int FloorDiv(std::int64_t n, std::int64_t d) {
    // Plain division would round negatives up: -96 / 144 must give -1, and does as -(239 / 144).
    const std::int64_t q = n >= 0 ? n / d : -((-n + d - 1) / d);
    return static_cast<int>(std::clamp<std::int64_t>(q, INT_MIN, INT_MAX));
}
int CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

// A density of zero or less counts as 96, which keeps the divisors above zero.
int Positive(int dpi) { return dpi > 0 ? dpi : kModelDpi; }

// The functions that Windows 7 and 8 (and some Wine versions) lack are looked
// up once, by name.
template <typename Function>
Function User32(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, name) : nullptr;
    // Through a plain function pointer type: no warning about the cast.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

using GetDpiForSystemFn = UINT(WINAPI*)();
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

}  // namespace

int Scale(int length, int dpi) { return RoundDiv(static_cast<std::int64_t>(length) * Positive(dpi), kModelDpi); }

int Unscale(int pixels, int dpi) { return RoundDiv(static_cast<std::int64_t>(pixels) * kModelDpi, Positive(dpi)); }

int ZoomedDpi(int dpi, int zoomPercent) {
    return zoomPercent > 0 ? RoundDiv(static_cast<std::int64_t>(Positive(dpi)) * zoomPercent, 100) : Positive(dpi);
}

// The width is the difference of two scaled edges, not a scaled width. At 144 DPI a rectangle at 1
// of width 1 spans pixels 2 to 3, and its neighbour at 2 starts at 3; scaling the width alone
// would give 2 and overlap it.
Rect ScaleRect(const Rect& r, int dpi) {
    const int left = Scale(r.left, dpi), top = Scale(r.top, dpi);
    const std::int64_t right = static_cast<std::int64_t>(r.left) + r.width;
    const std::int64_t bottom = static_cast<std::int64_t>(r.top) + r.height;
    return Rect{left, top, RoundDiv(right * Positive(dpi), kModelDpi) - left,
                RoundDiv(bottom * Positive(dpi), kModelDpi) - top};
}

Rect UnscaleRect(const Rect& r, int dpi) {
    const int left = Unscale(r.left, dpi), top = Unscale(r.top, dpi);
    return Rect{left, top, Unscale(r.Right(), dpi) - left, Unscale(r.Bottom(), dpi) - top};
}

// Left and top round down, right and bottom round up. At 144 DPI the pixel span 1 to 2 becomes the
// model span 0 to 2.
Rect UnscaleCovering(const Rect& pixels, int dpi) {
    const std::int64_t d = Positive(dpi);
    const int left = FloorDiv(static_cast<std::int64_t>(pixels.left) * kModelDpi, d);
    const int top = FloorDiv(static_cast<std::int64_t>(pixels.top) * kModelDpi, d);
    const int right = CeilDiv(static_cast<std::int64_t>(pixels.Right()) * kModelDpi, d);
    const int bottom = CeilDiv(static_cast<std::int64_t>(pixels.Bottom()) * kModelDpi, d);
    return Rect{left, top, right - left, bottom - top};
}

int SystemDpi() {
    static const auto getDpiForSystem = User32<GetDpiForSystemFn>("GetDpiForSystem");
    if (getDpiForSystem) {
        if (const UINT dpi = getDpiForSystem()) return static_cast<int>(dpi);
    }
    int dpi = 0;
    if (HDC screen = GetDC(nullptr)) {
        dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kModelDpi;
}

int WindowDpi(HWND window) {
    static const auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

RECT NonClientFrame(DWORD style, DWORD exStyle, int dpi) {
    static const auto adjustForDpi = User32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    // Starting from an empty client rectangle, the adjusted edges are the frame's own thickness on
    // each side.
    RECT frame{0, 0, 0, 0};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(Positive(dpi)))) {
        // Before Windows 10 the frame does not scale per monitor: the
        // system's metrics are the frame at every density.
        frame = RECT{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    return frame;
}

}  // namespace scankeys::ui::win32
