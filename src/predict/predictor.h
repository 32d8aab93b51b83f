#pragma once
// The words the prediction labels offer for what is being typed: the user's
// own words first (UserWords' rank), then the dictionary's by weight, none
// twice and none already typed in full. With nothing typed, the words the
// user has written after the previous word, then the dictionary's heaviest
// (the words most often written begin most words). In Japanese, which has no
// spaces, every tail of the kana typed that begins some reading is a prefix,
// so that several words may go into one composition: the user's words of all
// of them come first, the longest tail's first, then the words the user has
// written after the last word of the kana (as learning splits them), then
// the dictionary's by tail.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_encoding.h"
#include "predict/dictionary.h"
#include "predict/user_words.h"

namespace scankeys {

enum class PredictionLanguage { kEnglish, kJapanese };

struct Prediction {
    std::u32string word;        // the whole word, its typed part as typed
    std::size_t typed = 0;      // how many of its characters are typed already
    std::u32string Rest() const { return word.substr(typed); }
};


std::vector<Prediction> Predict(const Dictionary& dictionary, const UserWords& user, PredictionLanguage language,
                                std::u32string_view typed, std::u32string_view previous, std::size_t limit);

// Kana written in one composition, split into the dictionary's readings:
// the fewest pieces (a kana no reading covers is a piece of its own), of
// those the likeliest (the product of the pieces' weights, a piece of one
// kana weighing as much as the heaviest reading). Readings longer than
// kLongestSplitReading are not tried.
constexpr std::size_t kLongestSplitReading = 24;
std::vector<std::u32string> SplitIntoReadings(const Dictionary& dictionary, std::u32string_view kana);

// Learns what was written: a word, after `previous`; or the kana of a
// composition, as the words of SplitIntoReadings, each after the one before.
// Returns whether anything was learned.
bool LearnWritten(UserWords& user, const Dictionary* kanaDictionary, std::u32string_view written,
                  std::u32string_view previous, bool kana);

}  // namespace scankeys
