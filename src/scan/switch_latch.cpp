#include "scan/switch_latch.h"

namespace scankeys {

void SwitchLatch::Count(std::int64_t timeMs) {
    if (down_ && !counted_ && timeMs - downSince_ >= acceptMs_) {
        counted_ = true;
        // Repeats are measured between the moments presses counted, however
        // late the look that counts them.
        const std::int64_t countedAt = downSince_ + acceptMs_;
        if (ignoreMs_ > 0 && countedBefore_ && countedAt - lastCounted_ < ignoreMs_) return;  // a repeat too soon
        pending_ = true;
        countedBefore_ = true;
        lastCounted_ = countedAt;
    }
}

void SwitchLatch::Set(bool down, std::int64_t timeMs) {
    if (down == down_) {
        Count(timeMs);
        return;
    }
    if (down) {
        down_ = true;
        counted_ = false;
        downSince_ = timeMs;
        Count(timeMs);
    } else {
        Count(timeMs);  // a release at exactly the accept time still counts
        down_ = false;
        counted_ = false;
    }
}

SwitchLatch::Reading SwitchLatch::TakeForTick(std::int64_t timeMs) {
    Count(timeMs);
    const Reading reading{(down_ && counted_) || pending_, pending_};
    pending_ = false;
    return reading;
}

}  // namespace scankeys
