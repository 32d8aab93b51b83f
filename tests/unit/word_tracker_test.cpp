// The word being written, as the prediction labels follow it key by key.
#include <gtest/gtest.h>

#include "text/keyboard_jp109.h"
#include "text/word_tracker.h"

namespace scankeys {
namespace {

// The values from 0xFD up are markers that the test loop handles itself. The others are
// virtual-key codes and go through TypeKey.
constexpr std::uint8_t kBack = 0x08, kTab = 0x09, kEnter = 0x0D, kSpace = 0x20, kKanji = 0x19, kLeft = 0x25,
                       kComma = 0xBC, kShift = 0xFF;  // kShift: Shift lock on or off for the keys after it
constexpr std::uint8_t kBreak = 0xFE;                 // a mouse action, a command, another window or page
constexpr std::uint8_t kPredicted = 0xFD;             // a prediction typed the rest of the word

// Flattens the words handed out into one string, so that a case can state them all at once.
// "[>a][a>b]" is a with nothing before it, then b after a. A composition is shown without its
// previous word.
std::string Finished(const std::vector<WordTracker::Finished>& finished) {
    std::string out;
    // [previous>word], or {kana} for a composition.
    for (const auto& f : finished)
        out += f.kana ? "{" + EncodeUtf8(f.word) + "}" : "[" + EncodeUtf8(f.previous) + ">" + EncodeUtf8(f.word) + "]";
    return out;
}

// Which key ends a word decides what is left as previous. A space keeps the word, while Enter,
// Tab, punctuation, an arrow or a break leaves previous empty. In a composition both 変換 and 確定
// keep it, but a punctuation mark, 半/全 or an arrow does not. For A, space, B, space the first
// space hands out a with no previous, the second hands out b after a, and b remains as previous.
TEST(WordTrackerTest, FollowsKeySequences) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> keys;
        std::string word, previous, finished;
    } cases[] = {
        {"letters", {'T', 'H', 'E'}, "the", "", ""},
        {"Shift lock's case", {kShift, 'T', kShift, 'H', 'E'}, "The", "", ""},
        {"BS takes one back", {'T', 'H', 'E', kBack}, "th", "", ""},
        {"BS on no word forgets the previous", {'A', 'N', kSpace, kBack, 'B'}, "b", "", "[>an]"},
        {"a space ends it and keeps it as previous", {'G', 'O', 'O', 'D', kSpace, 'N'}, "n", "good", "[>good]"},
        {"the next word's previous is handed out", {'A', kSpace, 'B', kSpace}, "", "b", "[>a][a>b]"},
        {"Enter ends it", {'H', 'I', kEnter, 'A'}, "a", "", "[>hi]"},
        {"Tab ends it", {'H', 'I', kTab}, "", "", "[>hi]"},
        {"punctuation ends it", {'H', 'I', kComma, 'A'}, "a", "", "[>hi]"},
        {"an apostrophe inside a word", {'D', 'O', 'N', kShift, '7', kShift, 'T'}, "don't", "", ""},
        {"an arrow ends it", {'H', 'I', kLeft, 'A'}, "a", "", "[>hi]"},
        {"a break ends it", {'H', 'I', kBreak, 'A'}, "a", "", "[>hi]"},
        {"digits are no word", {'1', '2'}, "", "", ""},
        {"kana through the IME", {kKanji, 'K', 'A', 'N', 'J', 'I'}, "かんじ", "", ""},
        {"romaji pending is not yet the word", {kKanji, 'K', 'A', 'K'}, "か", "", ""},
        {"BS takes a pending letter first", {kKanji, 'K', 'A', 'K', kBack, kBack}, "", "", ""},
        {"several words in one composition", {kKanji, 'W', 'A', 'T', 'A', 'S', 'I', 'H', 'A'}, "わたしは", "", ""},
        {"変換 ends it", {kKanji, 'K', 'A', kSpace, 'I'}, "い", "か", "{か}"},
        {"確定 ends it", {kKanji, 'K', 'A', kEnter, 'I'}, "い", "か", "{か}"},
        {"a kana punctuation mark ends it", {kKanji, 'K', 'A', kComma, 'I'}, "い", "", "{か}"},
        {"半/全 ends it", {kKanji, 'K', 'A', kKanji, 'A'}, "a", "", "{か}"},
        {"a prediction ends the word, not the composition", {kKanji, 'K', 'A', kPredicted, 'N', 'I'}, "に", "か", ""},
        {"the composition is handed out whole", {kKanji, 'K', 'A', kPredicted, 'N', 'I', kComma}, "", "", "{かに}"},
        {"BS after a prediction takes back from the composition", {kKanji, 'K', 'A', 'K', 'I', kPredicted, kBack, kComma},
         "", "", "{か}"},
        {"a prediction of letters ends the word", {'T', 'H', kPredicted, 'A'}, "a", "th", "[>th]"},
        {"an arrow ends the composition", {kKanji, 'K', 'A', 'K', kLeft, 'A'}, "あ", "", "{か}"},
    };
    for (const auto& c : cases) {
        WordTracker tracker;
        ImeComposition ime;  // off, as the panel starts
        bool shift = false;
        for (const std::uint8_t key : c.keys) {
            if (key == kShift) {
                // Works as a lock, not for one key: "The" needs the marker before T and again
                // after it.
                shift = !shift;
            } else if (key == kBreak) {
                tracker.Break();
            } else if (key == kPredicted) {
                // Passes the word as typed so far, so the prediction adds no letters here. After
                // K, A it makes か the previous word and hands out nothing, since the composition
                // is still open.
                tracker.EndWithPrediction(tracker.Word());
            } else {
                // TypeKey changes ime as it goes, so the keys must pass through it in order. The
                // tracker sees only its result, not the raw key.
                tracker.Key(TypeKey(ime, key, shift));
            }
        }
        EXPECT_EQ(EncodeUtf8(tracker.Word()), c.word) << c.what;
        EXPECT_EQ(EncodeUtf8(tracker.Previous()), c.previous) << c.what;
        EXPECT_EQ(Finished(tracker.TakeFinished()), c.finished) << c.what;
        // Taking the finished words empties the list, so a second call must give nothing.
        EXPECT_EQ(Finished(tracker.TakeFinished()), "") << c.what;
    }
}

// A prediction from the end of a composition (no tail: a word after the
// last) comes before the next word, not with the kana typed before it.
TEST(WordTrackerTest, ThePredictedWordComesBeforeTheNext) {
    WordTracker tracker;
    ImeComposition ime = ImeComposition::On();
    for (const char key : std::string("NOKOMANNDO")) tracker.Key(TypeKey(ime, static_cast<std::uint8_t>(key), false));
    // The keys have composed のこまんど, and the prediction covers only its end, こまんど. That part alone
    // becomes the previous word.
    tracker.EndWithPrediction(U"こまんど");
    EXPECT_EQ(tracker.Word(), U"");
    EXPECT_EQ(tracker.Previous(), U"こまんど");
    tracker.Key(TypeKey(ime, kComma, false));
    // The comma closes the composition, which is handed out whole, with the の that the prediction
    // left out.
    EXPECT_EQ(Finished(tracker.TakeFinished()), "{のこまんど}");
}

// A word may run over two calls. The comma finishes "well" and "it" stays open, then "s " makes it
// "its" and the space ends it.
TEST(WordTrackerTest, FollowsTextsTypedAsCharacters) {
    WordTracker tracker;
    tracker.Text(U"well, it", false);
    EXPECT_EQ(tracker.Word(), U"it");
    EXPECT_EQ(Finished(tracker.TakeFinished()), "[>well]");
    tracker.Text(U"s ", false);
    EXPECT_EQ(tracker.Word(), U"");
    EXPECT_EQ(tracker.Previous(), U"its");
}

}  // namespace
}  // namespace scankeys
