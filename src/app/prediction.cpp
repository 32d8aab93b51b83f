// The prediction labels (216): the word being written, followed from the
// panel's own firings, the words offered for it, and the user's words
// learned as they are written and kept in user-words.txt at close.
#include <algorithm>

#include "app/main_window.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/messages.h"
#include "base/text.h"
#include "labels/synthesis.h"
#include "labels/ulabel.h"
#include "sheets/command_codes.h"
#include "sheets/utabsheet.h"
#include "text/keyboard_jp109.h"
#include "ui/application.h"

namespace scankeys {
namespace {

constexpr std::size_t kMaxDictionaryBytes = 64u << 20;

Dictionary LoadDictionary(const std::string& path) {
    FileProblem problem = FileProblem::kNone;
    auto bytes = ReadFileBytes(path, kMaxDictionaryBytes, problem);
    // Without its dictionary a language still offers the user's own words.
    return bytes ? Dictionary::Parse(std::move(*bytes)) : Dictionary();
}

bool IsPredictionLabel(const ULabel& label) {
    return label.LabelKind == kCommandLabel && label.CommandCode == CmdPredict && label.PredictionSlot > 0;
}

}  // namespace

std::string TForm1::UserWordsPath() const { return UserDir + "user-words.txt"; }

void TForm1::UsePrediction(bool kana) {
    std::optional<Dictionary>& dictionary = dictionaries_[kana ? 1 : 0];
    if (!dictionary) dictionary = LoadDictionary(AppDir + (kana ? "dictionary-ja.txt" : "dictionary-en.txt"));
    if (!predictionInUse_) {
        predictionInUse_ = true;
        firing.followsWords = true;
        bool whole = true;
        userWords_ = LoadUserWords(UserWordsPath(), whole);
        lastForeground_ = services.GetForegroundWindow();
    }
    ShowPredictions();
}

void TForm1::PredictFromNothing(bool learn) {
    userWords_ = UserWords();
    userWordsChanged_ = false;
    settings.Learn = learn;
    firing.words = WordTracker();
    ShowPredictions();
}

void TForm1::LearnFinishedWords() {
    for (const WordTracker::Finished& f : firing.words.TakeFinished()) {
        if (!settings.Learn) continue;
        const Dictionary* kana = dictionaries_[1] ? &*dictionaries_[1] : nullptr;
        if (LearnWritten(userWords_, kana, f.word, f.previous, f.kana)) userWordsChanged_ = true;
    }
}

std::vector<Prediction> TForm1::PredictionsFor(bool kana) const {
    const std::optional<Dictionary>& dictionary = dictionaries_[kana ? 1 : 0];
    // While romaji waits to become kana, nothing is offered.
    if (!dictionary || !firing.ime.Pending().empty()) return {};
    return Predict(*dictionary, userWords_, kana ? PredictionLanguage::kJapanese : PredictionLanguage::kEnglish,
                   firing.words.Word(), firing.words.Previous(), kPredictionSlots);
}

void TForm1::ShowPredictions() {
    if (!predictionInUse_) return;
    std::vector<Prediction> found[2];
    bool made[2] = {false, false};
    const UTabSheet* active = ActiveSheet();
    slotWords_.clear();
    for (int i = 0; i < PageControl1->PageCount(); ++i) {
        auto* sheet = dynamic_cast<UTabSheet*>(PageControl1->Page(i));
        if (!sheet) continue;
        const int language = sheet->PredictsKana ? 1 : 0;
        for (auto& [group, labels] : sheet->GroupMap) {
            for (ULabel* label : labels) {
                if (!IsPredictionLabel(*label)) continue;
                const auto slot = static_cast<std::size_t>(label->PredictionSlot);
                if (!made[language]) {
                    made[language] = true;
                    found[language] = PredictionsFor(language == 1);
                }
                const std::u32string word = slot <= found[language].size() ? found[language][slot - 1].word : U"";
                label->SetCaption(Utf8ToCp932(EncodeUtf8(word)));
                if (sheet == active) {
                    if (slotWords_.size() < slot) slotWords_.resize(slot);
                    slotWords_[slot - 1] = word;
                }
            }
        }
    }
}

void TForm1::WriteUserWords() {
    if (!predictionInUse_ || !userWordsChanged_) return;
    const std::string path = UserWordsPath();
    if (ReplaceFileBytes(path, userWords_.Serialize())) {
        userWordsChanged_ = false;
        return;
    }
    // The close goes on: the words learned this time are lost, and the user is told.
    if (ui::Application* app = ui::Application::Instance())
        app->ShowException(std::make_exception_ptr(Exception(messages::CannotWrite(path))));
}

}  // namespace scankeys
