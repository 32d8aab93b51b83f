#pragma once
// Screen density. Every length of the widget layer (bounds, font sizes) is a
// length at 96 pixels per inch; this backend scales it by DPI/96 where it
// reaches the screen, and back where the screen reports to the model. There
// is one rounding for all of it, and rectangles are scaled edge by edge, so
// that controls that touch in the model still touch on screen.

#include "ui/win32/windows_api.h"

#include "ui/graphics.h"

namespace scankeys::ui::win32 {

// The density the model's lengths are given at.
inline constexpr int kModelDpi = 96;

// length * dpi / 96, rounded half away from zero, kept within int.
int Scale(int length, int dpi);
// pixels * 96 / dpi, rounded the same way. For dpi >= 96, Unscale(Scale(x))
// is x again.
int Unscale(int pixels, int dpi);
// The rectangle whose edges are the scaled edges of r.
Rect ScaleRect(const Rect& r, int dpi);
// The rectangle whose edges are the unscaled edges of r.
Rect UnscaleRect(const Rect& r, int dpi);
// A model rectangle that holds every model point whose pixel lies in pixels
// (for deciding what to repaint; it may be a little larger).
Rect UnscaleCovering(const Rect& pixels, int dpi);

// The one scale factor of this backend: the window's density times the
// form's zoom (percent), as the density the model is scaled to. A zoom of
// 150 at 96 DPI draws exactly as 144 DPI does.
int ZoomedDpi(int dpi, int zoomPercent);

// The density of the primary monitor, the one a program that is not
// DPI-aware is laid out for: GetDpiForSystem where the system has it, else
// the screen's LOGPIXELSX.
int SystemDpi();
// The density a window is shown at: GetDpiForWindow where the system has it,
// else SystemDpi().
int WindowDpi(HWND window);
// The frame a window of these styles adds around its client area at dpi
// (AdjustWindowRectExForDpi where the system has it, else at the system's
// density): left and top are negative, right and bottom positive.
RECT NonClientFrame(DWORD style, DWORD exStyle, int dpi);

}  // namespace scankeys::ui::win32
