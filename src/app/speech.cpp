// Spoken scanning: the panel says what the highlight moves to, for users who
// cannot keep their eyes on it. Speaking never waits: each text cuts off the
// one before it.
#include "app/main_window.h"
#include "base/messages.h"
#include "labels/ulabel.h"
#include "sheets/utabsheet.h"

namespace scankeys {

void TForm1::StartSpeech() {
    voiceMade_ = false;
    voiceTried_ = false;
    if (settings.Speech) MakeVoice();
}

void TForm1::MakeVoice() {
    if (voiceTried_) return;
    voiceTried_ = true;
    SpeechState = services.StartSpeech(settings.SpeechRate, settings.SpeechVolume, settings.SpeechVoice);
    voiceMade_ = SpeechState.result == SpeechStart::kVoiceMade;
    // Said once and for as long as it lasts, in the caption: a message box
    // would stop the scanning until someone closed it.
    if (!voiceMade_) SetCaption(Caption() + SJIS_TEXT(" (音声なし)"));
}

// Scanning speech only with settings.Speech: the voice may be there for say labels.
void TForm1::SayGroup(UTabSheet& sheet, std::int32_t group) {
    if (voiceMade_ && settings.Speech) services.Speak(sheet.GroupTextToSay(sheet.GroupAt(group)));
}

void TForm1::Say(const std::string& text) {
    if (voiceMade_ && settings.Speech) services.Speak(text);
}

void TForm1::SayItem(const ULabel& label) {
    if (voiceMade_ && settings.Speech) services.Speak(label.TextToSay());
}

// Shown too, with a voice or without: a listener may not hear it.
void TForm1::SayText(const std::string& text) {
    if (voiceMade_) services.SayText(text);
    ShowText(text);
}

}  // namespace scankeys
