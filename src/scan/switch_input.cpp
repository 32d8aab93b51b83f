/*
 * Folds a joystick button and up to 32 event sources into one down state, which a look reads
 * either by comparing it with the last tick's record or, when latched, by emptying a latch that
 * every change feeds.
 */
#include "scan/switch_input.h"

#include "scan/scan_key.h"

namespace scankeys {

void SwitchInput::Configure(bool latched, std::int32_t acceptMs, std::int32_t ignoreMs) {
    latched_ = latched;
    repeats_.SetIgnoreTime(ignoreMs);
    latch_.SetAcceptTime(acceptMs);
    latch_.SetIgnoreTime(ignoreMs);
}

void SwitchInput::SetJoystickButton(std::int32_t button) {
    // Anything outside 1 to 32 becomes 0, which keeps the shift in SetJoystick within 0 to 31.
    joystickButton_ = button >= 1 && button <= 32 ? button : 0;
}

void SwitchInput::Changed(std::int64_t timeMs) {
    if (latched_) latch_.Set(Down(), timeMs);
}

void SwitchInput::SetJoystick(std::uint32_t buttons, std::int64_t timeMs) {
    // Button 3 tests bit 2, so buttons = 4 reads as down.
    joystickDown_ = joystickButton_ != 0 && ((buttons >> (joystickButton_ - 1)) & 1) != 0;
    Changed(timeMs);
}

void SwitchInput::SetSource(unsigned slot, bool down, std::int64_t timeMs) {
    if (slot >= 32) return;
    const std::uint32_t bit = std::uint32_t{1} << slot;
    // With slots 0 and 2 down (5), releasing slot 0 leaves 4, so the switch stays down.
    sourcesDown_ = down ? (sourcesDown_ | bit) : (sourcesDown_ & ~bit);
    Changed(timeMs);
}

SwitchReading SwitchInput::TakeForTick(std::int64_t timeMs) {
    SwitchReading reading;
    if (latched_) {
        reading = TakeNow(timeMs);
    } else {
        reading = {Down(), Down() && PrevButton == 0};
        // A repeat too soon is held, but no press.
        if (reading.press) reading.press = repeats_.Accept(timeMs);
    }
    // Recorded even when the repeat was refused; otherwise a switch still held would count as a
    // new press once the ignore time ran out.
    PrevButton = reading.down ? 1 : 0;
    return reading;
}

SwitchReading SwitchInput::TakeNow(std::int64_t timeMs) {
    // Polled, a look between ticks reports no press and leaves PrevButton alone, so the next tick
    // still finds it.
    if (!latched_) return {Down(), false};
    latch_.Set(Down(), timeMs);
    return latch_.TakeForTick(timeMs);
}

void SwitchInput::AppendKey(std::string& key, std::int64_t nowMs) const {
    // Latched, the last look's record decides nothing.
    AppendKeyInts(key, {latched_, joystickButton_, joystickDown_, static_cast<std::int32_t>(sourcesDown_),
                        latched_ ? -1 : PrevButton});
    if (latched_) {
        latch_.AppendKey(key, nowMs);
    } else {
        repeats_.AppendKey(key, nowMs);
    }
}

}  // namespace scankeys
