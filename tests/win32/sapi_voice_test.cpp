// The panel's voice against the real speech API of the system the tests run
// on (Wine's may make no voice at all): whatever it answers, a refusal is
// told as one and speaking then does nothing.

#include <gtest/gtest.h>

#include "platform/win32/com_apartment.h"
#include "platform/win32/sapi_voice.h"
#include "platform/win32/win32_services.h"

#include <windows.h>

#include <thread>

namespace scankeys {
namespace {

TEST(ChooseVoice, TakesTheFirstVoiceWhoseDescriptionOrNameHoldsThePart) {
    const std::vector<VoiceNames> voices = {
        {L"Microsoft David Desktop - English (United States)", L"Microsoft David Desktop"},
        {L"Microsoft Haruka Desktop - Japanese", L"Microsoft Haruka Desktop"},
        {L"", L"Sayaka"},  // a voice whose token has no description
        {L"Microsoft Ayumi - Japanese (Japan)", L"Microsoft Ayumi"},
    };
    const struct {
        const wchar_t* part;
        std::optional<std::size_t> chosen;
    } cases[] = {
        {L"Haruka", 1},
        {L"haruka", 1},       // any letter case
        {L"JAPANESE", 1},     // the first of two
        {L"sayaka", 2},       // by the attributes' name alone
        {L"Ayumi - Jap", 3},  // a part across a blank
        {L"Ichiro", std::nullopt},
        {L"Haruka Japanese", std::nullopt},  // a part, not words in any order
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseVoice(voices, c.part), c.chosen) << static_cast<const void*>(c.part);
    EXPECT_EQ(ChooseVoice({}, L"Haruka"), std::nullopt);
}

bool Refused(const SpeechStart& start) { return start.result != SpeechStart::kVoiceMade; }

TEST(SapiVoice, AVoiceNoSystemHasIsMissingOrThereIsNoSpeechApi) {
    const ComApartment com;
    Win32Services services;
    const SpeechStart start = services.StartSpeech(0, 100, "NoSuchVoiceAnywhere");
    EXPECT_TRUE(start.result == SpeechStart::kVoiceMissing || start.result == SpeechStart::kNoSpeechApi)
        << start.result << " " << start.detail;
    if (start.result == SpeechStart::kVoiceMissing) {
        EXPECT_EQ(start.voice, "NoSuchVoiceAnywhere");
    }
    services.Speak("nothing");  // no voice: returns, says nothing
}

TEST(SapiVoice, TheDefaultVoiceIsMadeOrRefusedWithAReason) {
    const ComApartment com;
    Win32Services services;
    const SpeechStart start = services.StartSpeech(3, 50, "");
    if (Refused(start)) {
        // Every refusal of the system's own voice comes from a call that failed.
        EXPECT_FALSE(start.detail.empty()) << start.result;
    } else {
        EXPECT_TRUE(start.detail.empty()) << start.detail;
    }
    // A second start drops the first voice and asks again; the answer is the same.
    const SpeechStart again = services.StartSpeech(3, 50, "");
    EXPECT_EQ(again.result, start.result);
    services.Speak("a");
    services.Speak("b");  // cuts off "a"
}

TEST(SapiVoice, WithoutCOMOnTheThreadThereIsNoSpeechApi) {
    std::thread([] {
        Win32Services services;
        const SpeechStart start = services.StartSpeech(0, 100, "");
        EXPECT_EQ(start.result, SpeechStart::kNoSpeechApi) << start.detail;
        // CO_E_NOTINITIALIZED
        EXPECT_EQ(start.detail, "CoCreateInstance(SpVoice): 0x800401F0");
        services.Speak("nothing");
    }).join();
}

}  // namespace
}  // namespace scankeys
