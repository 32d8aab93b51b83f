#pragma once
// What the Windows Japanese IME makes, in romaji input, of the keys typed
// into it. The composition is a small value: whether the IME is on, whether
// a composition is open, and the romaji not yet made into kana. Each key
// hands out the kana (and symbols) it makes definite; the kana already made
// are the caller's to keep. One table of romaji, read both ways: keys to
// kana here, kana to keys for labels and tools.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/key_names.h"

namespace scankeys {

struct RomajiRow {
    std::string_view romaji;   // lower-case letters
    std::u32string_view kana;  // hiragana; ゕ and ゖ for the IME's ヵ and ヶ
};

// Every romaji spelling the IME knows, but ん's single n and っ's doubled
// consonant, which are rules of their own.
std::span<const RomajiRow> RomajiRows();

// Symbols the IME makes of keys other than letters (and Shift+/, Shift+1),
// by the ASCII character the key types with the IME off. Any other printable
// character becomes its full-width form.
struct ImeSymbolRow {
    char ascii;
    char32_t made;
};
std::span<const ImeSymbolRow> ImeSymbolRows();

class ImeComposition {
public:
    // The IME on, with nothing composed: where kana typing starts.
    static ImeComposition On();

    // One key going down, with Shift held or not. Appends to `made` what the
    // key makes definite. False when the IME would make of it something
    // that is no text: a letter left in the composition (romaji that spells
    // nothing), an upper-case letter, a key that edits or moves (BS, Esc,
    // arrows, F7), Tab while composing. Nothing may be read from the value
    // after that.
    // Space while composing converts: the kana stay what was typed (their
    // reading); with nothing composed it makes an ideographic space. Enter
    // confirms, or with nothing composed types "\n". 半/全 (0x19) turns the
    // IME off (confirming) and on; off, keys type what the 109 keyboard types.
    [[nodiscard]] bool Key(std::uint8_t virtualKey, bool shift, std::u32string& made);
    // Confirms the composition as Enter does, without a line end.
    [[nodiscard]] bool Confirm(std::u32string& made);
    // BS with romaji pending: its last letter goes. False when none is.
    bool TakeBackLetter();
    // What is composed and pending goes (the caret moved, a key made no
    // text); the IME stays on or off.
    void Drop() { *this = on_ ? On() : ImeComposition(); }

    bool IsOn() const { return on_; }
    // A composition is open: kana, symbols or romaji not yet confirmed.
    bool Composing() const { return composing_ || length_ > 0; }
    std::string_view Pending() const { return {pending_.data(), length_}; }

    // Its part of a key that says what a state will do (the scanner's, in
    // scan/scan_key.h): equal keys, equal futures.
    template <class Self, class Io>
    static void KeyFields(Self& composition, Io& io) {
        for (auto& letter : composition.pending_) io.Field(letter);
        io.Field(composition.length_);
        io.Field(composition.on_);
        io.Field(composition.composing_);
    }
    bool operator==(const ImeComposition&) const = default;

private:
    bool Letter(char letter, std::u32string& made);
    // The pending romaji ends: a single n is ん, anything else stays a letter.
    bool EndRomaji(std::u32string& made);
    void SetPending(std::string_view romaji);

    static constexpr std::size_t kMaxPending = 3;  // the longest spelling less its last letter
    std::array<char, kMaxPending> pending_{};
    std::uint8_t length_ = 0;
    bool on_ = false;
    bool composing_ = false;
};

// What a stream of key events makes through the IME: Shift is followed as
// it goes down and up; every other key goes to the composition as it goes
// down. Once a key makes no text, the text is nothing.
class ImeTypedText {
public:
    explicit ImeTypedText(ImeComposition start = ImeComposition::On()) : composition_(start) {}
    void Key(std::uint8_t virtualKey, bool down);
    const std::optional<std::u32string>& Text() const { return text_; }
    const ImeComposition& Composition() const { return composition_; }

private:
    ImeComposition composition_;
    bool shift_ = false;
    std::optional<std::u32string> text_ = std::u32string();
};

// What one key going down does to what the user writes, through the IME
// state: the one state the panel keeps, which the message, the word
// prediction and the sheet tool's model all read.
struct KeyStep {
    enum Kind : std::uint8_t {
        kMade,        // it made `made` definite (maybe nothing: a letter left pending)
        kNoText,      // it moves or edits, or makes what is no text: the composition is dropped
        kBack,        // BS with no romaji pending: the last character written goes
        kLetterBack,  // BS with romaji pending: its last letter went
        kModifier,    // Shift tapped on its own: nothing changes
    };
    Kind kind = kMade;
    std::uint8_t key = 0;
    bool wasOn = false, isOn = false;  // the IME before and after
    std::u32string made;
};
// A key that makes no text leaves the IME on or off as it was, with nothing
// composed.
KeyStep TypeKey(ImeComposition& ime, std::uint8_t virtualKey, bool shift);
// The IME turned on or off from outside the keys (a sheet that says so
// becomes active), as 半/全 would: kMade with nothing made when it is that
// way already; kNoText when romaji pending could not be confirmed (it is
// dropped, and the IME is turned all the same).
KeyStep SwitchIme(ImeComposition& ime, bool on);
// Characters sent as they are end pending romaji: its letters stay letters,
// and are returned.
std::u32string EndRomajiAsLetters(ImeComposition& ime);

// The hiragana of a katakana (ヴ, ヵ and ヶ included); any other character
// as it is.
char32_t AsHiragana(char32_t c);
// Kana, the IME's symbols and full-width characters: what only the IME types.
bool MadeByIme(char32_t c);

// The keys (as the ASCII characters they type with the IME off) that make
// the kana text from an empty composition: the shortest spelling of each
// kana or pair (きゃ as kya), っ as the next spelling's doubled consonant
// (xtu where there is none), ん as nn. Nothing when a character has no
// spelling.
std::optional<std::string> RomajiFor(std::u32string_view kana);
// The same as virtual keys of the 109 keyboard, none of them shifted;
// nothing when a character needs Shift or has no key.
std::optional<std::vector<std::uint8_t>> KeysFor(std::u32string_view kana);

}  // namespace scankeys
