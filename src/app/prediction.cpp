// The prediction labels (216) on the panel: its prediction session's files
// (the dictionaries beside the program, user-words.txt beside the settings)
// and its captions on the pages.
#include "app/main_window.h"
#include "base/errors.h"
#include "base/messages.h"
#include "ui/application.h"

namespace scankeys {

std::string TForm1::UserWordsPath() const { return UserDir + "user-words.txt"; }

void TForm1::UsePrediction(bool kana) {
    if (!prediction.InUse()) lastForeground_ = services.GetForegroundWindow();
    prediction.Use(kana, AppDir + (kana ? "dictionary-ja.txt" : "dictionary-en.txt"), UserWordsPath());
    firing.followsWords = true;
    ShowPredictions();
}

void TForm1::PredictFromNothing(bool learn) {
    prediction.StartFromNothing(learn);
    firing.words = WordTracker();
    ShowPredictions();
}

void TForm1::ShowPredictions() { prediction.ShowOn(*PageControl1, firing.words, firing.ime); }

void TForm1::WriteUserWords() {
    const std::string path = UserWordsPath();
    if (prediction.WriteWords(path)) return;
    // The close goes on: the words learned this time are lost, and the user is told.
    if (ui::Application* app = ui::Application::Instance())
        app->ShowException(std::make_exception_ptr(Exception(messages::CannotWrite(path))));
}

}  // namespace scankeys
