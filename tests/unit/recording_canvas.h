/*
 * Turns drawing calls into plain strings in the order they arrive, so a test can compare a whole
 * drawing as text.
 */
#pragma once
// A canvas that writes down what is drawn on it, one line per call.

#include <string>
#include <vector>

#include "ui/graphics.h"

namespace scankeys::testing {

class RecordingCanvas final : public ui::Canvas {
public:
    // Only grows here, so a test that draws twice must clear it in between.
    std::vector<std::string> calls;

    void FillRect(const ui::Rect& r, ui::Color color) override { calls.push_back("fill " + Text(r) + " " + Hex(color)); }
    void FrameRect(const ui::Rect& r, ui::Color color) override { calls.push_back("frame " + Text(r) + " " + Hex(color)); }
    // The font is not recorded, so a change of font alone leaves the line the same. Set flags
    // follow the text in fixed order: "text 2,3,40x10 OK wrap vcenter".
    void TextRect(const ui::Rect& r, const std::string& text, const ui::Font&, const ui::TextFormat& f) override {
        calls.push_back("text " + Text(r) + " " + text + (f.wordWrap ? " wrap" : "") +
                        (f.alignment == ui::Alignment::kCenter ? " hcenter" : "") +
                        (f.layout == ui::Layout::kCenter ? " vcenter" : "") + (f.prefix ? " prefix" : ""));
    }
    // The rectangle is turned into text at once and the pointer is not kept.
    void SetControlArea(const ui::Rect* area) override { calls.push_back(area ? "area " + Text(*area) : "area none"); }

private:
    static std::string Text(const ui::Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }
    static std::string Hex(ui::Color c) {
        char buffer[16];
        // Pads with zeros to at least six digits: 0xFF gives "0000FF".
        std::snprintf(buffer, sizeof buffer, "%06X", c);
        return buffer;
    }
};

}  // namespace scankeys::testing
