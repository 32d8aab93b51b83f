#pragma once
// The panel's voice: one SAPI 5 ISpVoice, made on the thread that speaks with
// it (a single-threaded COM apartment, the user-interface thread's).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

struct ISpVoice;

namespace scankeys {

// The names SAPI gives an installed voice: its description ("Microsoft
// Haruka Desktop - Japanese") and the Name of its attributes.
struct VoiceNames {
    std::wstring description, name;
};

// The first voice whose description or name holds wanted, in any letter case.
std::optional<std::size_t> ChooseVoice(const std::vector<VoiceNames>& voices, const std::wstring& wanted);

class SapiVoice {
public:
    SapiVoice() = default;
    ~SapiVoice();
    SapiVoice(const SapiVoice&) = delete;
    SapiVoice& operator=(const SapiVoice&) = delete;

    // As Services::StartSpeech; voiceName is UTF-16.
    SpeechStart Start(std::int32_t rate, std::int32_t volume, const std::wstring& voiceName);
    // Asynchronous, purging what is still being said; plain text, never XML.
    void Speak(const std::wstring& text);
    bool Made() const { return voice_ != nullptr; }

private:
    void Drop();
    ISpVoice* voice_ = nullptr;  // owned: one reference
};

}  // namespace scankeys
