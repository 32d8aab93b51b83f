// The one width model of captions, and the rule a prediction slot's word
// follows: shrink to at most a third smaller, then cut with "…".
#include "labels/caption_fit.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace scankeys {
namespace {

std::string Sjis(const std::string& utf8) { return Utf8ToCp932(utf8); }

TEST(CaptionFit, LinesAndFitOnTheWidthModel) {
    const struct {
        const char* caption;  // UTF-8
        int points, width, height;
        int lines;
        bool fits;
    } cases[] = {
        {"", 12, 10, 0, 0, true},
        {"ABCD", 12, 32, 20, 1, true},     // four half ems of 8 px
        {"ABCDE", 12, 32, 39, 2, true},    // two lines of 19.2 px
        {"ABCDE", 12, 32, 38, 2, false},
        {"ｱｲｳｴ", 12, 32, 20, 1, true},     // half-width kana are half an em
        {"あいう", 9, 24, 40, 2, true},     // full-width: an em of 12 px
        {"あ", 9, 11, 40, -1, false},       // one character wider than the label
        {"A&&B", 12, 24, 20, 1, true},     // "&&" draws one "&"
        {"&A&B", 12, 16, 20, 1, true},     // a lone "&" is not drawn
        {"AB\nC", 12, 100, 20, 2, false},  // a line break of its own
        {"ジョイスティック未接続", 7, 100, 20, 2, false},
        {"ジョイスティック未接続", 7, 103, 20, 1, true},
        {"Shiftキーロック", 7, 70, 20, 1, true},  // 7.5 ems of 9.33 px: 70 px exactly
        {"すーぱーさんびゃくいち", 12, 77, 30, 3, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptionLines(Sjis(c.caption), c.points, c.width), c.lines) << c.caption << " " << c.width;
        EXPECT_EQ(CaptionFits(Sjis(c.caption), c.points, c.width, c.height), c.fits) << c.caption << " " << c.width;
    }
}

// A slot of 77 by 30 pixels at 12 points, as the samples' prediction sheets have.
TEST(CaptionFit, ASlotsWordShrinksToAThirdSmallerThenIsCut) {
    EXPECT_EQ(SmallestFitSize(12), 8);
    EXPECT_EQ(SmallestFitSize(10), 7);  // never more than a third smaller
    EXPECT_EQ(SmallestFitSize(1), 1);
    const struct {
        const char* word;
        int points;
        const char* shown;
        bool cut;
    } cases[] = {
        {"はい", 12, "はい", false},
        {"ありがとう", 11, "ありがとう", false},                   // 5 a line from 11 points
        {"internationalization", 9, "internationalization", false},  // two lines of 12 half ems
        {"すーぱーさんびゃくいち", 9, "すーぱーさんびゃくいち", false},
        {"すーぱーさんびゃくいちばん", 8, "すーぱーさんびゃくいちばん", false},  // 7 a line at 8 points
        {"あいうえおかきくけこさしすせそた", 8, "あいうえおかきくけこさしす…", true},
        {"abcdefghijklmnopqrstuvwxyz0123", 8, "abcdefghijklmnopqrstuvwxyz…", true},
    };
    for (const auto& c : cases) {
        const FittedCaption fitted = FitCaption(Sjis(c.word), 12, 77, 30);
        EXPECT_EQ(fitted.points, c.points) << c.word;
        EXPECT_EQ(Cp932ToUtf8(fitted.caption), c.shown) << c.word;
        EXPECT_EQ(fitted.cut, c.cut) << c.word;
        EXPECT_TRUE(CaptionFits(fitted.caption, fitted.points, 77, 30)) << c.word;
    }
    // The cut keeps whole characters, and "…" alone when nothing else fits.
    EXPECT_EQ(Cp932ToUtf8(FitCaption(Sjis("ああ"), 12, 12, 20, 30).caption), "…");
}

}  // namespace
}  // namespace scankeys
