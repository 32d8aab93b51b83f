#pragma once
// Keeps short taps of the switch between two ticks. The switch is reported
// as it goes down and up (from the system's key and mouse hooks, or from
// sampling the joystick every few milliseconds); a tick then takes what
// happened since the last one. A press counts once the switch has been held
// for acceptMs; any number of counted presses between two ticks is one press
// for the next tick. A press that would count within ignoreMs of the last
// counted one is ignored (it stays down, but is no press).

#include <cstdint>
#include <string>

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
    void AppendKey(std::string& key, std::int64_t nowMs) const;
};

class SwitchLatch {
public:
    void SetAcceptTime(std::int32_t acceptMs) { acceptMs_ = acceptMs < 0 ? 0 : acceptMs; }
    void SetIgnoreTime(std::int32_t ignoreMs) { repeats_.SetIgnoreTime(ignoreMs); }
    // The switch is down (or up) from timeMs on.
    void Set(bool down, std::int64_t timeMs);
    // What the tick at timeMs sees; the press is handed over once.
    SwitchReading TakeForTick(std::int64_t timeMs);
    // See SwitchInput::AppendKey.
    void AppendKey(std::string& key, std::int64_t nowMs) const;

private:
    void Count(std::int64_t timeMs);

    std::int32_t acceptMs_ = 0;
    RepeatFilter repeats_;  // measured between the moments presses counted
    bool down_ = false;
    bool counted_ = false;  // the current press has been held long enough
    bool pending_ = false;  // a counted press not yet given to a tick
    std::int64_t downSince_ = 0;
};

}  // namespace scankeys
