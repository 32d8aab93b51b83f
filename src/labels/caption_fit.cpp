#include "labels/caption_fit.h"

#include <algorithm>

#include "base/sjis.h"

namespace scankeys {
namespace {

constexpr std::string_view kEllipsis = "\x81\x63";  // "…" in Shift_JIS

// One drawn character: its bytes' length in the text and its width in half ems.
struct Glyph {
    std::size_t bytes = 1;
    int halves = 1;
    bool drawn = true;
    bool lineBreak = false;
};

Glyph GlyphAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '&') {
        // "&&" draws one "&"; a lone "&" only underlines what follows.
        if (at + 1 < text.size() && text[at + 1] == '&') return {2, 1};
        return {1, 0, false};
    }
    if (byte == '\n') return {1, 0, false, true};
    if (byte == '\r') return {1, 0, false};
    if (IsLeadByte(byte) && at + 1 < text.size()) return {2, 2};
    return {1, 1};
}

// Pixels compared in thirds of a point: half an em is points x 2/3 pixels.
bool HalvesFit(int halves, int points, int width) {
    return std::int64_t{halves} * points * 2 <= std::int64_t{width} * 3;
}

}  // namespace

int CaptionLines(std::string_view sjis, int points, int width) {
    if (sjis.empty()) return 0;
    int lines = 1, used = 0;
    for (std::size_t at = 0; at < sjis.size();) {
        const Glyph glyph = GlyphAt(sjis, at);
        at += glyph.bytes;
        if (glyph.lineBreak) {
            ++lines;
            used = 0;
            continue;
        }
        if (!glyph.drawn) continue;
        if (!HalvesFit(glyph.halves, points, width)) return -1;
        if (!HalvesFit(used + glyph.halves, points, width)) {
            ++lines;
            used = 0;
        }
        used += glyph.halves;
    }
    return lines;
}

bool CaptionFits(std::string_view sjis, int points, int width, int height) {
    const int lines = CaptionLines(sjis, points, width);
    // 1.2 em a line: lines x points x 8/5 pixels.
    return lines >= 0 && std::int64_t{lines} * points * 8 <= std::int64_t{height} * 5;
}

int SmallestFitSize(int points) { return std::max(1, (points * 2 + 2) / 3); }

FittedCaption FitCaption(std::string_view sjis, int points, int width, int height) {
    return FitCaption(sjis, points, SmallestFitSize(points), width, height);
}

FittedCaption FitCaption(std::string_view sjis, int points, int smallest, int width, int height) {
    smallest = std::min(smallest, points);
    for (int size = points; size >= smallest; --size)
        if (CaptionFits(sjis, size, width, height)) return {size, std::string(sjis), false};
    // The longest beginning, whole characters, that fits with "…" after it.
    std::string kept;
    for (std::size_t at = 0; at < sjis.size();) {
        const std::size_t next = at + GlyphAt(sjis, at).bytes;
        const std::string longer = std::string(sjis.substr(0, next));
        if (!CaptionFits(longer + std::string(kEllipsis), smallest, width, height)) break;
        kept = longer;
        at = next;
    }
    return {smallest, kept + std::string(kEllipsis), true};
}

}  // namespace scankeys
