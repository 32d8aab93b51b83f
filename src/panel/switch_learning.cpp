/*
 * Pairs presses out of a stream of downs and ups: held sources are dropped as repeats first, so an
 * up that never arrives leaves later downs of that source uncounted.
 */
#include "panel/switch_learning.h"

#include <algorithm>

namespace scankeys {

bool SwitchLearner::CanBeTheSwitch(const SwitchSource& source) {
    return source.kind == SwitchSource::kKey ? source.code != 0 : source.code == 2 || source.code == 3;
}

bool SwitchLearner::IsDown(const SwitchSource& source) const {
    return std::find(down_.begin(), down_.end(), source) != down_.end();
}

std::optional<SwitchSource> SwitchLearner::Event(const SwitchSource& source, bool down, std::int64_t timeMs) {
    if (source.kind == SwitchSource::kMouseButton && source.code == 1) return std::nullopt;
    if (!down) {
        down_.erase(std::remove(down_.begin(), down_.end(), source), down_.end());
        return std::nullopt;
    }
    if (IsDown(source)) return std::nullopt;  // a key's repeat
    down_.push_back(source);
    // The limit is inclusive: downs at 1000 and 6000 make a pair; at 1000 and 6001 the second
    // becomes a new first press.
    if (first_ && *first_ == source && timeMs - firstAt_ <= kLearnWindowMs) {
        first_.reset();
        return source;
    }
    // Anything else starts a new pair, or, when it cannot be the switch, none.
    first_.reset();
    if (CanBeTheSwitch(source)) {
        first_ = source;
        firstAt_ = timeMs;
    }
    return std::nullopt;
}

}  // namespace scankeys
