#pragma once
// One switch of the panel: a button of the joystick and any number of event
// sources (keys and mouse buttons the system reports, or a simulator's), down
// while any of them is. Polled, a tick sees a press when the switch is down
// and was up at the last tick (PrevButton). Latched, the switch is watched
// between ticks and a look takes every press since the last one
// (SwitchLatch); that is also what acting on a press the moment it is seen
// needs.

#include <cstdint>

#include "scan/switch_latch.h"

namespace scankeys {

// The switches as one look (a tick, or an action at once) sees them.
struct SwitchEdges {
    SwitchReading first, second;
};

class SwitchInput {
public:
    // acceptMs (latched only): how long a press must be held to count;
    // ignoreMs: presses this soon after an accepted one are ignored.
    void Configure(bool latched, std::int32_t acceptMs, std::int32_t ignoreMs);
    // Whether its looks need the time (otherwise any time will do).
    bool UsesTime() const { return latched_ || repeats_.ignoreMs > 0; }
    // The joystick button, 1 to 32, that is part of the switch; 0: none.
    void SetJoystickButton(std::int32_t button);
    std::int32_t JoystickButton() const { return joystickButton_; }
    // The joystick as just read: its buttons, or 0 when it does not answer.
    void SetJoystick(std::uint32_t buttons, std::int64_t timeMs);
    // Event source number slot (0 to 31) went down or up at timeMs.
    void SetSource(unsigned slot, bool down, std::int64_t timeMs);
    // What a tick at timeMs sees; records it in PrevButton. Polled, a press
    // ignored for IgnoreRepeat is measured on the ticks' times.
    SwitchReading TakeForTick(std::int64_t timeMs);
    // Latched only: what happened since the last look, seen at timeMs.
    SwitchReading TakeNow(std::int64_t timeMs);

    // Its part of a scanner's key (scan/scan_key.h): what decides its future.
    template <class Self, class Io>
    static void KeyFields(Self& input, Io& io) {
        io.Config(input.latched_);
        io.Config(input.joystickButton_);
        io.Field(input.joystickDown_);
        io.Field(input.sourcesDown_);
        io.Field(input.PrevButton);
        if (input.latched_) {
            SwitchLatch::KeyFields(input.latch_, io);
        } else {
            RepeatFilter::KeyFields(input.repeats_, io);
        }
    }

    // The switch as the last tick (or press acted on at once) recorded it: 0 or 1.
    std::int32_t PrevButton = 0;

    // Down now, as its joystick button was last read and its sources report.
    bool Down() const { return joystickDown_ || sourcesDown_ != 0; }

private:
    void Changed(std::int64_t timeMs);

    bool latched_ = false;
    std::int32_t joystickButton_ = 0;
    bool joystickDown_ = false;
    std::uint32_t sourcesDown_ = 0;
    RepeatFilter repeats_;  // polled: measured on the ticks that saw presses
    SwitchLatch latch_;
};

}  // namespace scankeys
