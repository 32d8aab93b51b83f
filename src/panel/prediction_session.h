#pragma once
// Word prediction as the panel runs it (216): the dictionary of each
// language (loaded once a sheet with prediction labels loads), the user's
// words (loaded then, learned as they are written, kept at close), and the
// words the slots offer for the word being written, which the firing core
// follows in FiringState.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "predict/dictionary.h"
#include "predict/predictor.h"
#include "predict/user_words.h"
#include "text/ime_romaji.h"
#include "text/word_tracker.h"

namespace scankeys {

namespace ui {
class PageControl;
}

class PredictionSession {
public:
    // A sheet with prediction labels of the language loaded: its dictionary
    // (dictionaryFile), and the first time the user's words (wordsFile).
    void Use(bool kana, const std::string& dictionaryFile, const std::string& wordsFile);
    bool InUse() const { return inUse_; }
    // For the sheet tool's measures: no user's words yet, learning or not.
    void StartFromNothing(bool learn);
    void SetLearning(bool learn) { learn_ = learn; }

    // The words the slots of a language offer for the word being written;
    // none while romaji waits to become kana, or without the dictionary.
    std::vector<Prediction> Offered(bool kana, const WordTracker& words, const ImeComposition& ime) const;
    bool HasDictionary(bool kana) const { return dictionaries_[kana ? 1 : 0].has_value(); }
    // The words the tracker finished, learned when learning is on.
    void Learn(WordTracker& words);
    // Every prediction label's caption on the pages; the active sheet's
    // slots are kept for PredictionCaptions.
    void ShowOn(const ui::PageControl& pages, const WordTracker& words, const ImeComposition& ime);
    // The words of the active sheet's slots (from 1), "" for a blank slot.
    const std::vector<std::u32string>& Captions() const { return slotWords_; }
    const UserWords& LearnedWords() const { return userWords_; }
    // The dictionary of a language once in use, or null.
    const Dictionary* DictionaryOf(bool kana) const {
        const auto& dictionary = dictionaries_[kana ? 1 : 0];
        return dictionary ? &*dictionary : nullptr;
    }
    // Replaces the words file when words were learned: false when it cannot.
    bool WriteWords(const std::string& wordsFile);

private:
    bool inUse_ = false;
    bool learn_ = true;
    std::optional<Dictionary> dictionaries_[2];  // English, kana
    UserWords userWords_;
    bool changed_ = false;
    std::vector<std::u32string> slotWords_;
};

}  // namespace scankeys
