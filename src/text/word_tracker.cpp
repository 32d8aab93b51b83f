#include "text/word_tracker.h"

#include "text/key_names.h"

namespace scankeys {
namespace {

bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsKana(char32_t c) { return (c >= U'\u3041' && c <= U'\u3096') || c == U'ー'; }

}  // namespace

bool IsWordCharacter(char32_t c, bool kana) { return kana ? IsKana(c) : IsLetter(c) || c == U'\''; }

void WordTracker::End(bool keepPrevious) {
    if (!composed_.empty()) {
        finished_.push_back({composed_, {}, true});
    } else if (!word_.empty()) {
        finished_.push_back({word_, previous_});
    }
    previous_ = keepPrevious ? word_ : std::u32string();
    word_.clear();
    composed_.clear();
}

void WordTracker::Add(char32_t c, bool ime) {
    // A word of the other script ends first: letters and kana never make one word.
    if (!word_.empty() && (ime ? composed_.empty() : !composed_.empty())) End(false);
    if (ime ? IsKana(c) : IsLetter(c) || (c == U'\'' && !word_.empty())) {
        word_ += c;
        if (ime) composed_ += c;
        return;
    }
    End(c == U' ' || c == U'\u3000');
}

void WordTracker::Key(const KeyStep& step) {
    switch (step.kind) {
        case KeyStep::kModifier:
        case KeyStep::kLetterBack: return;
        case KeyStep::kBack:
            if (!composed_.empty()) composed_.pop_back();
            if (!word_.empty()) {
                word_.pop_back();
            } else {
                previous_.clear();
            }
            return;
        case KeyStep::kNoText: End(false); return;
        case KeyStep::kMade: break;
    }
    if (!step.wasOn) {
        for (const char32_t c : step.made) Add(c, false);
        if (step.isOn) Switched();
        return;
    }
    for (const char32_t c : step.made) Add(c, true);
    // 変換 and 確定 end the word; with nothing composed they typed a space or a line already.
    if ((step.key == kVkSpace || step.key == kVkReturn) && step.made.empty()) End(true);
    if (step.key == kVkTab) End(false);
    if (!step.isOn) Switched();
}

void WordTracker::Text(std::u32string_view text, bool imeOn) {
    for (const char32_t c : text) Add(c, imeOn && MadeByIme(c));
}

void WordTracker::Break() { End(false); }

void WordTracker::Switched() {
    // The word or composition being written ends; with none, the word before
    // stays the one before the next.
    if (Writing()) End(false);
}

void WordTracker::EndWithPrediction(std::u32string_view predicted) {
    if (composed_.empty()) {
        End(true);
        return;
    }
    // The composition goes on.
    previous_ = predicted;
    word_.clear();
}

std::vector<WordTracker::Finished> WordTracker::TakeFinished() {
    std::vector<Finished> out;
    out.swap(finished_);
    return out;
}

}  // namespace scankeys
