#pragma once
// Keeps short taps of the switch between two ticks. The switch is reported
// as it goes down and up (from the system's key and mouse hooks, or from
// sampling the joystick every few milliseconds); a tick then takes what
// happened since the last one. A press counts once the switch has been held
// for acceptMs; presses counted between two ticks wait in order, each for a
// tick of its own, up to kMaxWaitingPresses (a tremor's burst must not fire
// on and on). A press that would count within ignoreMs of the last counted
// one is ignored (it stays down, but is no press).

#include <cstdint>

namespace scankeys {

// A switch as one look sees it.
struct SwitchReading {
    bool down = false;   // the switch as this look should see it
    bool press = false;  // an accepted press since the last look
};

// IgnoreRepeat: a press that comes fewer than ignoreMs after the last
// accepted one is no press.
struct RepeatFilter {
    std::int32_t ignoreMs = 0;
    bool acceptedBefore = false;
    std::int64_t lastAccepted = 0;

    void SetIgnoreTime(std::int32_t ms) { ignoreMs = ms < 0 ? 0 : ms; }
    // Whether a press at timeMs counts; one that does is remembered.
    bool Accept(std::int64_t timeMs);

    // Its part of a scanner's key (scan/scan_key.h).
    template <class Self, class Io>
    static void KeyFields(Self& filter, Io& io) {
        io.Config(filter.ignoreMs);
        // Without a rule, nothing here decides anything.
        io.Since(filter.acceptedBefore, filter.lastAccepted, filter.ignoreMs, filter.ignoreMs > 0);
    }
};

class SwitchLatch {
public:
    // Presses that wait for their ticks at most; more are dropped.
    static constexpr std::int32_t kMaxWaitingPresses = 3;

    void SetAcceptTime(std::int32_t acceptMs) { acceptMs_ = acceptMs < 0 ? 0 : acceptMs; }
    void SetIgnoreTime(std::int32_t ignoreMs) { repeats_.SetIgnoreTime(ignoreMs); }
    // The switch is down (or up) from timeMs on.
    void Set(bool down, std::int64_t timeMs);
    // What the tick at timeMs sees; the oldest waiting press is handed over.
    SwitchReading TakeForTick(std::int64_t timeMs);
    template <class Self, class Io>
    static void KeyFields(Self& latch, Io& io) {
        io.Config(latch.acceptMs_);
        io.Field(latch.down_);
        io.Field(latch.counted_);
        io.Field(latch.pending_);
        bool counting = latch.down_ && !latch.counted_;  // only then does the moment it went down matter
        io.Since(counting, latch.downSince_, latch.acceptMs_, true);
        RepeatFilter::KeyFields(latch.repeats_, io);
    }

private:
    void Count(std::int64_t timeMs);

    std::int32_t acceptMs_ = 0;
    RepeatFilter repeats_;  // measured between the moments presses counted
    bool down_ = false;
    bool counted_ = false;  // the current press has been held long enough
    std::int32_t pending_ = 0;  // counted presses not yet given to a tick
    std::int64_t downSince_ = 0;
};

}  // namespace scankeys
