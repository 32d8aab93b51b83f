#include "voice_probe.h"

#include "platform/win32/com_apartment.h"
#include "platform/win32/win32_services.h"

namespace scankeys::tool {

std::optional<SpeechStart> ProbeVoice(std::int32_t rate, std::int32_t volume, const std::string& voiceName) {
    // The panel's user-interface thread is in such an apartment too.
    const ComApartment com;
    Win32Services services;
    return services.StartSpeech(rate, volume, voiceName);
}

}  // namespace scankeys::tool
