#pragma once
// Keeps short taps of the switch between two ticks. The switch is reported
// as it goes down and up (from the key hook, or from sampling the joystick
// every few milliseconds); a tick then takes what happened since the last
// one. A press counts once the switch has been held for acceptMs; any number
// of counted presses between two ticks is one press for the next tick. A
// press that would count within ignoreMs of the last counted one is ignored
// (it stays down, but is no press).

#include <cstdint>

namespace scankeys {

class SwitchLatch {
public:
    struct Reading {
        bool down;   // the switch as this tick should see it
        bool press;  // a counted press began since the last tick
    };

    void SetAcceptTime(std::int32_t acceptMs) { acceptMs_ = acceptMs < 0 ? 0 : acceptMs; }
    void SetIgnoreTime(std::int32_t ignoreMs) { ignoreMs_ = ignoreMs < 0 ? 0 : ignoreMs; }
    // The switch is down (or up) from timeMs on.
    void Set(bool down, std::int64_t timeMs);
    // What the tick at timeMs sees; the press is handed over once.
    Reading TakeForTick(std::int64_t timeMs);

private:
    void Count(std::int64_t timeMs);

    std::int32_t acceptMs_ = 0;
    std::int32_t ignoreMs_ = 0;
    bool countedBefore_ = false;
    std::int64_t lastCounted_ = 0;
    bool down_ = false;
    bool counted_ = false;  // the current press has been held long enough
    bool pending_ = false;  // a counted press not yet given to a tick
    std::int64_t downSince_ = 0;
};

}  // namespace scankeys
