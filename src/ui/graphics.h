#pragma once
// Values the controls are drawn with, and the surface they draw on.

#include <cstdint>
#include <string>

namespace scankeys::ui {

// 0x00BBGGRR. A value with 0xFF in its top byte names a system colour by the
// index in its low byte.
using Color = std::uint32_t;
constexpr Color kBlack = 0x000000;
constexpr Color kSystemColor = 0xFF000000;
constexpr Color kColorBtnFace = kSystemColor | 15;  // COLOR_BTNFACE
constexpr Color kColorWindowText = kSystemColor | 8;

constexpr int kShiftJisCharset = 128;

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool Intersects(const Rect& o) const {
        return left < o.Right() && o.left < Right() && top < o.Bottom() && o.top < Bottom();
    }
    bool operator==(const Rect&) const = default;
};

// A font as a value: copying it gives a control its own font.
struct Font {
    std::string name;  // Shift_JIS
    int size = 9;      // points, at 96 pixels per inch
    Color color = kColorWindowText;
    bool bold = false;
    int charset = kShiftJisCharset;  // Japanese text throughout
    bool operator==(const Font&) const = default;
};

enum class Alignment { kLeft, kCenter, kRight };
enum class Layout { kTop, kCenter, kBottom };

struct TextFormat {
    bool wordWrap = false;
    Alignment alignment = Alignment::kLeft;
    Layout layout = Layout::kTop;
    bool prefix = true;  // "&" underlines the next character, "&&" draws "&"
};

// A drawing surface in the coordinates of one control (0, 0 is its top left).
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void FillRect(const Rect& r, Color color) = 0;
    // Draws a one-pixel frame just inside r.
    virtual void FrameRect(const Rect& r, Color color) = 0;
    // Draws the text within r, wrapped and aligned as format says.
    virtual void TextRect(const Rect& r, const std::string& textSjis, const Font& font, const TextFormat& format) = 0;
    // Moves the origin to area's top left and clips to area (in the
    // coordinates of the surface); null goes back to the whole surface.
    virtual void SetControlArea(const Rect* area) = 0;
};

}  // namespace scankeys::ui
