#pragma once
// Drawing the widget layer's graphic controls with GDI.

#include "ui/win32/windows_api.h"

#include <map>
#include <string>
#include <tuple>

#include "ui/graphics.h"

namespace scankeys::ui::win32 {

// A model colour as GDI wants it: system colours are looked up now, so a
// change of desktop scheme shows at the next paint.
COLORREF ToColorRef(Color color);

RECT ToRECT(const Rect& r);
Rect FromRECT(const RECT& r);

// One GDI font per distinct font value, kept until the cache dies: labels
// share a handful of fonts, and windows keep theirs selected by handle.
class FontCache {
public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font for that value (its colour plays no part); null when GDI
    // refuses to make one.
    HFONT Get(const Font& font);
    std::size_t Size() const { return fonts_.size(); }

private:
    using Key = std::tuple<std::string, int, bool, int>;
    std::map<Key, HFONT> fonts_;
};

// A Canvas on a device context. Whatever it changes in the context (origin,
// clip, font, colours) is undone when it dies.
class GdiCanvas final : public Canvas {
public:
    GdiCanvas(HDC dc, FontCache& fonts);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void FillRect(const Rect& r, Color color) override;
    void FrameRect(const Rect& r, Color color) override;
    void TextRect(const Rect& r, const std::string& textSjis, const Font& font, const TextFormat& format) override;
    void SetControlArea(const Rect* area) override;

private:
    HDC dc_;
    FontCache& fonts_;
    int savedState_;  // the context as it came, restored before each area
};

}  // namespace scankeys::ui::win32
