/*
 * Turns the word being written into captions on the prediction slots, and finished words into
 * better predictions. Use must load a language before Offered gives anything for it; ShowOn asks
 * Offered and writes the labels. Learn adds finished words to userWords_, which later Offered
 * calls read, and sets changed_, without which WriteWords leaves the file alone.
 */
#include "panel/prediction_session.h"

#include "base/files.h"
#include "base/text.h"
#include "labels/caption_fit.h"
#include "labels/ulabel.h"
#include "panel/firing.h"
#include "sheets/command_codes.h"
#include "sheets/utabsheet.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

// 64 x 1,048,576 = 67,108,864 bytes, the limit handed to ReadFileBytes.
constexpr std::size_t kMaxDictionaryBytes = 64u << 20;

// A failed read gives an empty Dictionary rather than none, so Use finds the language filled in
// and does not try the file again.
Dictionary LoadDictionary(const std::string& path) {
    FileProblem problem = FileProblem::kNone;
    auto bytes = ReadFileBytes(path, kMaxDictionaryBytes, problem);
    // Without its dictionary a language still offers the user's own words.
    return bytes ? Dictionary::Parse(std::move(*bytes)) : Dictionary();
}

// ShowOn indexes with slot - 1 in an unsigned type, so a slot of 0 or less must be turned away
// here.
bool IsPredictionLabel(const ULabel& label) {
    return label.LabelKind == kCommandLabel && label.CommandCode == CmdPredict && label.PredictionSlot > 0;
}

// The word whole when it can be: a smaller font, then cut with "…".
void ShowWord(ULabel& label, const std::string& word) {
    // Recorded once, before the first SetFont, so each word is fitted from the loaded size. A
    // label loaded at 20 and shrunk to 12 for a long word starts from 20 again for the next.
    if (label.SlotFontSize == 0) label.SlotFontSize = label.GetFont().size;
    const FittedCaption fitted = FitCaption(word, label.SlotFontSize, label.Width(), label.Height());
    ui::Font font = label.GetFont();
    font.size = fitted.points;
    label.SetFont(font);
    label.SetCaption(fitted.caption);
}

}  // namespace

// Each language's dictionary is read on its first call only, and the user's words on the first
// call of all: reading them again for a second language would drop what was learned since.
void PredictionSession::Use(bool kana, const std::string& dictionaryFile, const std::string& wordsFile) {
    std::optional<Dictionary>& dictionary = dictionaries_[kana ? 1 : 0];
    if (!dictionary) dictionary = LoadDictionary(dictionaryFile);
    if (inUse_) return;
    inUse_ = true;
    bool whole = true;
    userWords_ = LoadUserWords(wordsFile, whole);
}

// The dictionaries and inUse_ stay as they are. Call it after the first Use, which would otherwise
// load the words file over the empty list.
void PredictionSession::StartFromNothing(bool learn) {
    userWords_ = UserWords();
    changed_ = false;
    learn_ = learn;
}

std::vector<Prediction> PredictionSession::Offered(bool kana, const WordTracker& words,
                                                   const ImeComposition& ime) const {
    const std::optional<Dictionary>& dictionary = dictionaries_[kana ? 1 : 0];
    if (!dictionary || !ime.Pending().empty()) return {};
    return Predict(*dictionary, userWords_, kana ? PredictionLanguage::kJapanese : PredictionLanguage::kEnglish,
                   words.Word(), words.Previous(), kPredictionSlots);
}

void PredictionSession::Learn(WordTracker& words) {
    // The finished words are taken even with learning off, so they are passed over here rather
    // than left for a later call.
    for (const WordTracker::Finished& f : words.TakeFinished()) {
        if (!learn_) continue;
        // One learned word is enough to set changed_, and a later one that teaches nothing does
        // not clear it.
        if (LearnWritten(userWords_, DictionaryOf(true), f.word, f.previous, f.kana)) changed_ = true;
    }
}

void PredictionSession::ShowOn(const ui::PageControl& pages, const WordTracker& words, const ImeComposition& ime) {
    if (!inUse_) return;
    std::vector<Prediction> found[2];
    // An empty list is a valid answer, so a flag, not the list, tells whether a language has been
    // asked for.
    bool made[2] = {false, false};
    slotWords_.clear();
    for (int i = 0; i < pages.PageCount(); ++i) {
        auto* sheet = dynamic_cast<UTabSheet*>(pages.Page(i));
        if (!sheet) continue;
        const int language = sheet->PredictsKana ? 1 : 0;
        for (auto& [group, labels] : sheet->GroupMap) {
            for (ULabel* label : labels) {
                if (!IsPredictionLabel(*label)) continue;
                const auto slot = static_cast<std::size_t>(label->PredictionSlot);
                if (!made[language]) {
                    made[language] = true;
                    found[language] = Offered(language == 1, words, ime);
                }
                // Slots count from 1: with three words offered, slot 3 reads index 2 and slot 4 is
                // blank.
                const std::u32string word = slot <= found[language].size() ? found[language][slot - 1].word : U"";
                ShowWord(*label, Utf8ToCp932(EncodeUtf8(word)));
                if (sheet == pages.ActivePage()) {
                    // Labels may come in any slot order and leave gaps: with only slots 1 and 3
                    // the list grows to three, and the second stays empty.
                    if (slotWords_.size() < slot) slotWords_.resize(slot);
                    slotWords_[slot - 1] = word;
                }
            }
        }
    }
}

// After a failed write changed_ stays set, so a later call tries again; having nothing to write
// counts as success.
bool PredictionSession::WriteWords(const std::string& wordsFile) {
    if (!inUse_ || !changed_) return true;
    if (!ReplaceFileBytes(wordsFile, userWords_.Serialize())) return false;
    changed_ = false;
    return true;
}

}  // namespace scankeys
