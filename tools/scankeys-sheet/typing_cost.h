#pragma once
// What typing a text costs a perfect user on the program's sheets: the
// fewest ticks, with the switch read once per tick, found by a search over
// the scanner model (scan_model.h).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scan_model.h"

namespace scankeys::tool {

struct CharacterCost {
    char32_t character;
    double ticks;  // spent on all its occurrences
    double share;  // of all ticks
};

struct TypingCost {
    std::int64_t ticks = 0;
    std::int64_t presses = 0;
    std::size_t characters = 0;              // typed; the untypable ones are left out
    std::map<char32_t, std::size_t> untypable;  // character: how often the text has it
    std::vector<CharacterCost> costliest;    // every typed character, costliest first
    std::map<int, double> labelTicks;        // model label number: the ticks that led to its firings
    std::string pattern;                     // one switch state a tick: "1" down, "0" up
    bool predicts = false;                   // the sheets have prediction labels
    std::size_t predicted = 0;               // characters typed by them
    double KeystrokeSavings() const {
        return characters ? static_cast<double>(predicted) / static_cast<double>(characters) : 0.0;
    }
};

// A text that holds kana, or other characters only the IME makes, is typed
// through the IME, its katakana as their hiragana, which the IME's F7 or
// conversion would make of them. Other texts stay as they are.
void ToImeReading(std::u32string& text);

// The text without its untypable characters, and which they were: those that
// no label of a sheet the user can reach types alone, under a lock state the
// user can reach, with the IME off where it can be off; with the IME on
// where it can be on, the kana that such a label makes alone or its letters
// spell.
std::u32string TypableText(const ScanModel& model, const std::u32string& text,
                           std::map<char32_t, std::size_t>& untypable);

// The cheapest way to type the whole text from the program's start, or
// nothing when the model finds none. The search follows, from where each
// character leaves the scanner, every way that costs at most `margin` ticks
// more than the cheapest way to the next character (0: a margin of twice a
// full round of the largest sheet, with its dwell). With `shortcuts` it
// leaves out the ticks that can never be cheaper than another way (a switch
// held where letting it go does the same) and passes over a dwell's quiet
// ticks at once; without, every tick is a state, which only checks them.
std::optional<TypingCost> FindTypingCost(const ScanModel& model, const std::u32string& text, int margin = 0,
                                         bool shortcuts = true);

}  // namespace scankeys::tool
