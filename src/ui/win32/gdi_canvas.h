#pragma once
// Drawing the widget layer's graphic controls with GDI.

#include "ui/win32/windows_api.h"

#include <map>
#include <string>
#include <tuple>

#include "ui/graphics.h"
#include "ui/win32/dpi.h"

namespace scankeys::ui::win32 {

// A model colour as GDI wants it: system colours are looked up now, so a
// change of desktop scheme shows at the next paint.
COLORREF ToColorRef(Color color);

RECT ToRECT(const Rect& r);
Rect FromRECT(const RECT& r);

// One GDI font per distinct font value and density, kept until the cache
// dies: labels share a handful of fonts, and windows keep theirs selected by
// handle.
class FontCache {
public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font for that value (its colour plays no part) at dpi; null when
    // GDI refuses to make one.
    HFONT Get(const Font& font, int dpi = kModelDpi);
    std::size_t Size() const { return fonts_.size(); }

private:
    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, HFONT> fonts_;
};

// A Canvas on a device context at a density: the model's rectangles and
// font sizes are scaled by dpi/96 edge by edge, so a control's pixels are
// exactly ScaleRect of its bounds. Frames stay one pixel wide. Whatever it
// changes in the context (origin, clip, font, colours) is undone when it dies.
class GdiCanvas final : public Canvas {
public:
    GdiCanvas(HDC dc, FontCache& fonts, int dpi = kModelDpi);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void FillRect(const Rect& r, Color color) override;
    void FrameRect(const Rect& r, Color color) override;
    void TextRect(const Rect& r, const std::string& textSjis, const Font& font, const TextFormat& format) override;
    void SetControlArea(const Rect* area) override;

private:
    // A rectangle of the current control's coordinates in pixels from the
    // current origin.
    RECT ToPixels(const Rect& r) const;

    HDC dc_;
    FontCache& fonts_;
    int dpi_;
    int savedState_;  // the context as it came, restored before each area
    // The current control area's top left in the model and in pixels.
    int areaLeft_ = 0, areaTop_ = 0;
    int pixelLeft_ = 0, pixelTop_ = 0;
};

}  // namespace scankeys::ui::win32
