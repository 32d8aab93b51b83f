#include "ui/win32/gdi_canvas.h"

#include "platform/win32/wide_text.h"

namespace scankeys::ui::win32 {

COLORREF ToColorRef(Color color) {
    if ((color & 0xFF000000u) == kSystemColor) return GetSysColor(static_cast<int>(color & 0xFFu));
    return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.Right(), r.Bottom()}; }

Rect FromRECT(const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

FontCache::~FontCache() {
    for (auto& [key, font] : fonts_) DeleteObject(font);
}

HFONT FontCache::Get(const Font& font, int dpi) {
    const Key key{font.name, font.size, font.bold, font.charset, dpi};
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    // Sizes are points of the 96-DPI layout: the character height is scaled
    // like every other length, so that text keeps fitting its label.
    const std::wstring face = Cp932ToWide(font.name);
    const int height = Scale(MulDiv(font.size, kModelDpi, 72), dpi);
    HFONT made = CreateFontW(-height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    if (made) fonts_.emplace(key, made);
    return made;
}

GdiCanvas::GdiCanvas(HDC dc, FontCache& fonts, int dpi)
    : dc_(dc), fonts_(fonts), dpi_(dpi), savedState_(SaveDC(dc)) {}

GdiCanvas::~GdiCanvas() { RestoreDC(dc_, savedState_); }

RECT GdiCanvas::ToPixels(const Rect& r) const {
    const Rect scaled = ScaleRect(Rect{areaLeft_ + r.left, areaTop_ + r.top, r.width, r.height}, dpi_);
    const Rect fromOrigin{scaled.left - pixelLeft_, scaled.top - pixelTop_, scaled.width, scaled.height};
    return ToRECT(fromOrigin);
}

void GdiCanvas::FillRect(const Rect& r, Color color) {
    // The context's own brush: nothing to create or free per call.
    SetDCBrushColor(dc_, ToColorRef(color));
    const RECT rc = ToPixels(r);
    ::FillRect(dc_, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void GdiCanvas::FrameRect(const Rect& r, Color color) {
    SetDCBrushColor(dc_, ToColorRef(color));
    const RECT rc = ToPixels(r);
    ::FrameRect(dc_, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void GdiCanvas::TextRect(const Rect& r, const std::string& textSjis, const Font& font, const TextFormat& format) {
    if (textSjis.empty()) return;
    const std::wstring text = Cp932ToWide(textSjis);
    if (HFONT handle = fonts_.Get(font, dpi_)) SelectObject(dc_, handle);
    SetTextColor(dc_, ToColorRef(font.color));
    SetBkMode(dc_, TRANSPARENT);

    // A word wider than the area breaks within it, as an edit control's
    // does, instead of running off its edge.
    UINT flags = format.wordWrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE;
    if (format.alignment == Alignment::kCenter) flags |= DT_CENTER;
    if (format.alignment == Alignment::kRight) flags |= DT_RIGHT;
    if (!format.prefix) flags |= DT_NOPREFIX;

    RECT rc = ToPixels(r);
    const int length = static_cast<int>(text.size());
    if (format.layout != Layout::kTop) {
        // DT_VCENTER works on single lines only; a wrapped block is measured
        // first and moved down by the room left over.
        RECT measured = rc;
        ::DrawTextW(dc_, text.c_str(), length, &measured, flags | DT_CALCRECT);
        const int spare = (rc.bottom - rc.top) - (measured.bottom - measured.top);
        rc.top += format.layout == Layout::kCenter ? spare / 2 : spare;
    }
    ::DrawTextW(dc_, text.c_str(), length, &rc, flags);
}

void GdiCanvas::SetControlArea(const Rect* area) {
    RestoreDC(dc_, savedState_);
    savedState_ = SaveDC(dc_);
    areaLeft_ = areaTop_ = pixelLeft_ = pixelTop_ = 0;
    if (!area) return;
    const Rect pixels = ScaleRect(*area, dpi_);
    areaLeft_ = area->left;
    areaTop_ = area->top;
    pixelLeft_ = pixels.left;
    pixelTop_ = pixels.top;
    OffsetViewportOrgEx(dc_, pixels.left, pixels.top, nullptr);
    IntersectClipRect(dc_, 0, 0, pixels.width, pixels.height);
}

}  // namespace scankeys::ui::win32
