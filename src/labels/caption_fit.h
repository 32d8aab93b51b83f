#pragma once
// Whether a caption fits its label, on one width model that the panel and
// the sheet tool's check share: a full-width character is one em wide (the
// font size in points x 96/72 pixels), any other half an em; the caption
// wraps at the label's width, and its lines, 1.2 em each, must fit its height.

#include <cstdint>
#include <string>
#include <string_view>

namespace scankeys {

// How many lines the caption (Shift_JIS, as drawn with accelerator prefixes:
// "&&" is one "&", a lone "&" is not drawn) takes wrapped at `width` pixels;
// -1 when a character is wider than the width.
int CaptionLines(std::string_view sjis, int points, int width);
bool CaptionFits(std::string_view sjis, int points, int width, int height);

// A caption that must be shown whole if it can: the font shrinks a point at a
// time to at most a third smaller (`SmallestFitSize`), and beyond that the
// caption is cut with "…" at the smallest size.
struct FittedCaption {
    int points = 0;
    std::string caption;  // Shift_JIS
    bool cut = false;
};
int SmallestFitSize(int points);
FittedCaption FitCaption(std::string_view sjis, int points, int width, int height);
// The same, shrinking no further than `smallest` points.
FittedCaption FitCaption(std::string_view sjis, int points, int smallest, int width, int height);

}  // namespace scankeys
