#pragma once
// Whether the panel could make the voice its settings ask for, on this system.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services.h"

namespace scankeys::tool {

// What the speech API makes of the voice, asked as the panel asks it (and
// dropped again at once, without a sound); none where there is no speech API
// to ask (anywhere but on Windows).
std::optional<SpeechStart> ProbeVoice(std::int32_t rate, std::int32_t volume, const std::string& voiceName);

}  // namespace scankeys::tool
