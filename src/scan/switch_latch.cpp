#include "scan/switch_latch.h"

#include "scan/scan_key.h"

namespace scankeys {

bool RepeatFilter::Accept(std::int64_t timeMs) {
    if (ignoreMs > 0 && acceptedBefore && timeMs - lastAccepted < ignoreMs) return false;
    acceptedBefore = true;
    lastAccepted = timeMs;
    return true;
}

void RepeatFilter::AppendKey(std::string& key, std::int64_t nowMs) const {
    // Without a rule, or before any press, nothing here decides anything.
    const bool matters = ignoreMs > 0 && acceptedBefore;
    AppendKeyInts(key, {ignoreMs, matters ? KeyAge(nowMs, lastAccepted, ignoreMs) : -1});
}

void SwitchLatch::Count(std::int64_t timeMs) {
    if (down_ && !counted_ && timeMs - downSince_ >= acceptMs_) {
        counted_ = true;
        // Repeats are measured between the moments presses counted, however
        // late the look that counts them.
        if (repeats_.Accept(downSince_ + acceptMs_)) pending_ = true;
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
    const SwitchReading reading{(down_ && counted_) || pending_, pending_};
    pending_ = false;
    return reading;
}

void SwitchLatch::AppendKey(std::string& key, std::int64_t nowMs) const {
    const bool counting = down_ && !counted_;  // only then does the moment it went down matter
    AppendKeyInts(key, {acceptMs_, down_, counted_, pending_, counting ? KeyAge(nowMs, downSince_, acceptMs_) : -1});
    repeats_.AppendKey(key, nowMs);
}

}  // namespace scankeys
