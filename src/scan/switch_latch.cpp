#include "scan/switch_latch.h"

namespace scankeys {

bool RepeatFilter::Accept(std::int64_t timeMs) {
    if (ignoreMs > 0 && acceptedBefore && timeMs - lastAccepted < ignoreMs) return false;
    acceptedBefore = true;
    lastAccepted = timeMs;
    return true;
}

void SwitchLatch::Count(std::int64_t timeMs) {
    if (down_ && !counted_ && timeMs - downSince_ >= acceptMs_) {
        counted_ = true;
        // Repeats are measured between the moments presses counted, however
        // late the look that counts them.
        if (repeats_.Accept(downSince_ + acceptMs_) && pending_ < kMaxWaitingPresses) ++pending_;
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

SwitchReading SwitchLatch::TakeForTick(std::int64_t timeMs) {
    Count(timeMs);
    const SwitchReading reading{(down_ && counted_) || pending_ > 0, pending_ > 0};
    if (pending_ > 0) --pending_;
    return reading;
}

}  // namespace scankeys
