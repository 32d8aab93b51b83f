#include "text/word_tracker.h"

#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

constexpr std::uint8_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkSpace = 0x20;

bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsKana(char32_t c) { return (c >= U'\u3041' && c <= U'\u3096') || c == U'ー'; }

}  // namespace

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
    if (ime ? IsKana(c) : IsLetter(c) || (c == U'\'' && !word_.empty())) {
        word_ += c;
        if (ime) composed_ += c;
        return;
    }
    End(c == U' ' || c == U'\u3000');
}

void WordTracker::Key(std::uint8_t virtualKey, bool shift) {
    if (virtualKey == kVkBack) {
        if (ime_.TakeBackLetter()) return;
        if (!composed_.empty()) composed_.pop_back();
        if (!word_.empty()) {
            word_.pop_back();
        } else {
            previous_.clear();
        }
        return;
    }
    const bool ime = ime_.IsOn();
    ImeComposition next = ime_;
    std::u32string made;
    if (!next.Key(virtualKey, shift, made)) {
        // A key that moves or edits: the composition and the word end.
        ime_ = ime_.IsOn() ? ImeComposition::On() : ImeComposition();
        End(false);
        return;
    }
    ime_ = next;
    if (!ime) {
        for (const char32_t c : made) Add(c, false);
        if (ime_.IsOn()) End(false);
        return;
    }
    for (const char32_t c : made) Add(c, true);
    // 変換 and 確定 end the word; with nothing composed they typed a space or a line already.
    if ((virtualKey == kVkSpace || virtualKey == kVkReturn) && made.empty()) End(true);
    if (virtualKey == kVkTab || ime != ime_.IsOn()) End(false);
}

void WordTracker::Text(std::u32string_view text) {
    if (text.empty()) return;
    // Characters sent as they are end pending romaji: its letters stay letters.
    if (ime_.IsOn() && RomajiPending()) {
        ime_ = ImeComposition::On();
        End(false);
    }
    for (const char32_t c : text) Add(c, ime_.IsOn() && MadeByIme(c));
}

void WordTracker::Break() {
    ime_ = ime_.IsOn() ? ImeComposition::On() : ImeComposition();
    End(false);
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
