#pragma once
// The switch learned at the first start: the same key, or the right or
// middle mouse button, pressed twice within kLearnWindowMs with no other key
// or button between becomes the switch. The left button is the carer's mouse:
// it neither counts nor breaks a pair. A key held down repeats its down
// without an up; only a down after an up is a press.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/services.h"

namespace scankeys {

class SwitchLearner {
public:
    static constexpr std::int64_t kLearnWindowMs = 5000;

    // A key or mouse button went down or up at timeMs; the switch once two
    // presses of it make one.
    std::optional<SwitchSource> Event(const SwitchSource& source, bool down, std::int64_t timeMs);

private:
    static bool CanBeTheSwitch(const SwitchSource& source);
    bool IsDown(const SwitchSource& source) const;

    std::optional<SwitchSource> first_;  // the first press of a pair, if any
    std::int64_t firstAt_ = 0;
    std::vector<SwitchSource> down_;  // what is held now: its repeats are no presses
};

}  // namespace scankeys
