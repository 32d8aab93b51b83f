/*
 * Makes one SAPI voice, sets it up and speaks text with it. Start drops the voice it had, builds a
 * new one in a local reference and moves it to voice_ only after the rate, volume and a silent
 * test call have succeeded. Any earlier return therefore leaves voice_ null, and Speak then does
 * nothing. COM must already be initialised on the calling thread, since nothing here does it.
 */
#include "platform/win32/sapi_voice.h"

#include <windows.h>
#include <sapi.h>

#include <cstdio>
#include <utility>

#include "platform/win32/com_ref.h"
#include "platform/win32/wide_text.h"

namespace scankeys {
namespace {

// The call and its HRESULT, for a person.
std::string Failed(const char* call, HRESULT result) {
    char text[96];
    // The cast matches %lX; E_FAIL from SetRate, for example, reads "ISpVoice::SetRate:
    // 0x80004005". A longer text is cut at the buffer's end.
    std::snprintf(text, sizeof text, "%s: 0x%08lX", call, static_cast<unsigned long>(result));
    return text;
}

// A string value of a token or of one of its keys; empty when it has none.
std::wstring StringValue(ISpDataKey& key, const wchar_t* name) {
    wchar_t* value = nullptr;
    if (FAILED(key.GetStringValue(name, &value)) || !value) return {};
    std::wstring text = value;
    // SAPI allocates the string for the caller, so it is freed here, after the copy.
    CoTaskMemFree(value);
    return text;
}

VoiceNames NamesOf(ISpObjectToken& token) {
    VoiceNames names;
    // A null name reads the token's default value, which is where SAPI keeps the description.
    names.description = StringValue(token, nullptr);
    ComRef<ISpDataKey> attributes;
    if (SUCCEEDED(token.OpenKey(L"Attributes", attributes.Put())) && attributes)
        names.name = StringValue(*attributes.Get(), L"Name");
    return names;
}

std::wstring Lower(std::wstring text) {
    // Works in place and by length, so no terminator is needed.
    if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::string Shown(const VoiceNames& names) {
    return WideToCp932(names.description.empty() ? names.name : names.description);
}

}  // namespace

std::optional<std::size_t> ChooseVoice(const std::vector<VoiceNames>& voices, const std::wstring& wanted) {
    // Lowered once for the whole search. An empty part would match the first voice, so Start asks
    // only with a name that is not empty.
    const std::wstring part = Lower(wanted);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        if (Lower(voices[i].description).find(part) != std::wstring::npos ||
            Lower(voices[i].name).find(part) != std::wstring::npos)
            return i;
    }
    return std::nullopt;
}

SapiVoice::~SapiVoice() { Drop(); }

void SapiVoice::Drop() {
    // The member is null before Release runs, so a second Drop, such as the destructor's after a
    // failed Start, does nothing.
    if (voice_) std::exchange(voice_, nullptr)->Release();
}

SpeechStart SapiVoice::Start(std::int32_t rate, std::int32_t volume, const std::wstring& voiceName) {
    Drop();
    ComRef<ISpVoice> voice;
    HRESULT result = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.PutVoid());
    if (FAILED(result)) return {SpeechStart::kNoSpeechApi, "", Failed("CoCreateInstance(SpVoice)", result)};

    // The installed voices, as SAPI lists them.
    ComRef<ISpObjectTokenCategory> category;
    result = CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL, IID_ISpObjectTokenCategory,
                              category.PutVoid());
    if (FAILED(result)) return {SpeechStart::kNoSpeechApi, "", Failed("CoCreateInstance(SpObjectTokenCategory)", result)};
    // FALSE: a missing category is an error and is not created.
    if (FAILED(result = category->SetId(SPCAT_VOICES, FALSE)))
        return {SpeechStart::kNoVoice, "", Failed("ISpObjectTokenCategory::SetId", result)};
    ComRef<IEnumSpObjectTokens> tokens;
    if (FAILED(result = category->EnumTokens(nullptr, nullptr, tokens.Put())) || !tokens)
        return {SpeechStart::kNoVoice, "", Failed("ISpObjectTokenCategory::EnumTokens", result)};
    std::vector<VoiceNames> names;
    std::vector<ISpObjectToken*> found;  // each owns one reference until the end
    for (ComRef<ISpObjectToken> token; tokens->Next(1, token.Put(), nullptr) == S_OK && token;) {
        // names and found grow together, so an index from ChooseVoice is valid in both.
        names.push_back(NamesOf(*token.Get()));
        found.push_back(token.Detach());
    }
    // Releases the tokens on every return below, early ones included.
    struct Release {
        std::vector<ISpObjectToken*>& tokens;
        ~Release() {
            for (ISpObjectToken* token : tokens) token->Release();
        }
    } release{found};
    // The error text stays empty because no call failed: the list simply has no entries.
    if (found.empty()) return {SpeechStart::kNoVoice, "", ""};

    std::string shown;
    if (!voiceName.empty()) {
        const std::optional<std::size_t> chosen = ChooseVoice(names, voiceName);
        if (!chosen) return {SpeechStart::kVoiceMissing, WideToCp932(voiceName), ""};
        shown = Shown(names[*chosen]);
        if (FAILED(result = voice->SetVoice(found[*chosen])))
            return {SpeechStart::kVoiceRefused, shown, Failed("ISpVoice::SetVoice", result)};
    } else {
        ComRef<ISpObjectToken> current;
        // With no name asked for, the default voice stays. Failing to read its name only leaves
        // shown empty; it does not stop the start.
        if (SUCCEEDED(voice->GetVoice(current.Put())) && current) shown = Shown(NamesOf(*current.Get()));
    }
    if (FAILED(result = voice->SetRate(rate))) return {SpeechStart::kVoiceRefused, shown, Failed("ISpVoice::SetRate", result)};
    if (FAILED(result = voice->SetVolume(static_cast<USHORT>(volume))))
        return {SpeechStart::kVoiceRefused, shown, Failed("ISpVoice::SetVolume", result)};
    // Silent: only what is queued is dropped, and nothing is.
    if (FAILED(result = voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr)))
        return {SpeechStart::kVoiceRefused, shown, Failed("ISpVoice::Speak", result)};
    // The local reference becomes the member's, to be released by Drop.
    voice_ = voice.Detach();
    return {SpeechStart::kVoiceMade, shown, ""};
}

void SapiVoice::Speak(const std::wstring& text) {
    if (!voice_) return;
    // Its result is of no use: a text that cannot be said is not said.
    voice_->Speak(text.c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
}

}  // namespace scankeys
