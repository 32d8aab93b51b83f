#pragma once
// The panel's switches: where each comes from (its button of the settings'
// joystick, and keys and mouse buttons taken system-wide), and how their
// events reach the scanner's two SwitchInputs.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "panel/settings.h"
#include "panel/switch_learning.h"
#include "platform/services.h"
#include "scan/switch_input.h"

namespace scankeys {

class PanelSwitches {
public:
    // The settings as the panel has them, read when asked; `clock`:
    // milliseconds of the panel's monotonic clock.
    PanelSwitches(Services& services, const PanelSettings& settings, std::array<SwitchInput, 2>& inputs,
                  const std::function<std::int64_t()>& clock)
        : services_(services), settings_(settings), inputs_(inputs), clock_(clock) {}

    // Configures both inputs and takes the keys and mouse buttons the
    // settings name; `moved` runs after an event has moved a switch. False
    // when the keys and buttons could not be taken.
    bool Start(std::function<void()> moved);
    // Lets go of the keys and mouse buttons, the joystick's sampling and
    // any learning.
    void Stop();
    // Latched, whether the services sample the joystick on their own thread;
    // otherwise the panel samples it every 10 ms (Sample).
    bool SampledByServices() const { return sampledByServices_; }
    // Watches every key and mouse button until one is pressed twice as
    // SwitchLearner says, then stops and hands it to `learned`. False when
    // the services refuse to watch.
    bool StartLearning(std::function<void(const SwitchSource&)> learned);
    void StopLearning();
    bool Learning() const { return learning_; }
    bool HasEventSwitch() const { return !watched_.empty(); }
    // Whether a key (not only mouse buttons) is among them.
    bool WatchesAKey() const;
    // The joystick's position, true when it answers; kept for Sample.
    bool ReadJoystick(JoystickInfo& joystick);
    bool JoystickAnswered() const { return joystickAnswered_; }
    // Whether the hooks still take the keys and buttons; hooks that do not
    // are put in again at once, letting go of what the old ones held down.
    bool CheckHooks();
    // Every 10 ms while latching: the joystick's buttons into the inputs,
    // while it answered on the last read (asking an absent one can be slow).
    void Sample();
    // The second switch of a simulation goes down or up.
    void SetSimulatedSecond(bool down);
    // While a dialog is open: whether a switch has been held down for
    // `holdMs` (once per hold). ForgetHold starts afresh.
    bool HeldToCancel(std::int32_t holdMs);
    void ForgetHold() {
        holdSince_ = -1;
        holdUsed_ = false;
    }

private:
    bool Take();
    bool Read(JoystickInfo& joystick);
    bool BeyondFour() const;

    Services& services_;
    const PanelSettings& settings_;
    std::array<SwitchInput, 2>& inputs_;
    const std::function<std::int64_t()>& clock_;
    std::function<void()> moved_;
    std::vector<SwitchSource> watched_;                  // the keys and mouse buttons taken
    std::vector<std::pair<int, unsigned>> watchedSlot_;  // each one's switch and slot there
    bool joystickAnswered_ = false;
    bool sampledByServices_ = false;
    bool learning_ = false;
    SwitchLearner learner_;
    std::int64_t holdSince_ = -1;  // when the hold HeldToCancel measures began; -1: none
    bool holdUsed_ = false;        // that hold has cancelled a dialog already
};

}  // namespace scankeys
