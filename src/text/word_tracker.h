#pragma once
// The word being written, followed from the panel's own keys and texts for
// the prediction labels: letters (with Shift's case) and apostrophes inside
// a word for Latin text; with the IME on, the kana it makes of romaji. Each
// key comes as the step the panel's one IME state made of it (KeyStep). BS
// takes one back. A space, Enter, Tab, punctuation, a key that moves or
// edits, the IME turned on or off, or what moves the caret (Break: a mouse
// action, another window) ends the word, and it is handed out as finished.
// With the IME on the word is the kana since the last such end or
// prediction, so several words may go into one composition; Space (変換) and
// Enter (確定) end it. What is handed out as finished there is the whole
// composition (a prediction inside it ends no composition): what was written
// does not hang on where predictions were taken.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "text/ime_romaji.h"

namespace scankeys {

class WordTracker {
public:
    struct Finished {
        std::u32string word;
        std::u32string previous;  // the word before it, when only a space came between
        bool kana = false;        // the kana of a composition, one word or several; no previous
    };

    // A key went down, as the IME state took it.
    void Key(const KeyStep& step);
    // Characters typed as they are; kana among them are the IME's when it is on.
    void Text(std::u32string_view text, bool imeOn);
    // Something that is no writing ends the word, and the next has no previous.
    void Break();
    // A prediction finished the word: it ends, and the predicted word (not
    // the kana typed before it in the same composition) comes before the next.
    void EndWithPrediction(std::u32string_view predicted);

    // The word so far; romaji not yet made into kana is not part of it.
    const std::u32string& Word() const { return word_; }
    // The last word finished, when it may come before the next one.
    const std::u32string& Previous() const { return previous_; }
    // Whether a word or a composition is being written.
    bool Writing() const { return !word_.empty() || !composed_.empty(); }
    // The words finished since last asked.
    std::vector<Finished> TakeFinished();

    // Keeps only what its key keeps (below): it offers and ends words as
    // before, and hands out only that much of them. The sheet tool's model,
    // which learns from the text, keeps its trackers so.
    void KeepOnlyWhatIsKeyed() {
        const bool composing = !composed_.empty();
        word_ = Keyed(word_, composing);
        previous_ = Keyed(previous_, false);
        if (composing) composed_ = word_.empty() ? U"\u3042" : word_;
    }

    // What decides what it offers and does next, as part of a key (see
    // scan/scan_key.h). No word the prediction knows is longer than
    // kKeyedWord characters (96 bytes), so a longer Latin word is keyed as
    // any other overlong one; of kana, whose tails are completed, only the
    // last kKanaTail count; of the composition, whether there is one. So a
    // key stays small however long a word grows. A tracker made again from
    // its key offers and ends words as the original does; the words it
    // hands out as finished hold only what its key kept.
    static constexpr std::size_t kKeyedWord = 96, kKanaTail = 32;
    template <class Self, class Io>
    static void KeyFields(Self& tracker, Io& io) {
        if constexpr (std::is_const_v<Self>) {
            const bool composing = !tracker.composed_.empty();
            TextFields(Keyed(tracker.word_, composing), io);
            TextFields(Keyed(tracker.previous_, false), io);
            io.Field(composing);
        } else {
            TextFields(tracker.word_, io);
            TextFields(tracker.previous_, io);
            bool composing = false;
            io.Field(composing);
            tracker.composed_ = !composing ? U"" : tracker.word_.empty() ? U"\u3042" : tracker.word_;
        }
    }

private:
    // What of a word a key keeps.
    static std::u32string Keyed(const std::u32string& text, bool kana) {
        if (kana) return text.size() > kKanaTail ? text.substr(text.size() - kKanaTail) : text;
        return text.size() > kKeyedWord ? std::u32string(kKeyedWord + 1, U'\x01') : text;
    }
    template <class Text, class Io>
    static void TextFields(Text&& text, Io& io) {
        auto size = static_cast<std::int32_t>(text.size());
        io.Field(size);
        if constexpr (!std::is_const_v<std::remove_reference_t<Text>>)
            text.resize(static_cast<std::size_t>(size < 0 ? 0 : size));
        for (auto& c : text) io.Field(c);
    }

    void Add(char32_t c, bool ime);
    void End(bool keepPrevious);
    // The IME turned on or off.
    void Switched();

    std::u32string word_;
    std::u32string previous_;
    std::u32string composed_;  // with the IME on: the kana since the last end that is no prediction
    std::vector<Finished> finished_;
};

// Whether a character goes on with a word being written: a letter, an
// apostrophe inside a Latin word, or a kana (with ー) of a composition.
bool IsWordCharacter(char32_t c, bool kana);

}  // namespace scankeys
