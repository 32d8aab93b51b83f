/*
 * Answers the voice probe where no speech API exists.
 */
#include "voice_probe.h"

namespace scankeys::tool {

// Empty means nothing was asked, not a failed start.
std::optional<SpeechStart> ProbeVoice(std::int32_t, std::int32_t, const std::string&) { return std::nullopt; }

}  // namespace scankeys::tool
