/*
 * Feeds the two switch inputs from watched keys and mouse buttons, from the joystick (by callback
 * or by Sample) and from a simulated second switch. Start configures the inputs before it
 * registers any callback. watched_ and watchedSlot_ are filled in step, because an event names its
 * source only by its index. Reported movements are filed at the panel's clock less their age, so a
 * late report does not shift a press.
 */
#include "panel/switches.h"

#include <algorithm>

#include "scan/scanner.h"

namespace scankeys {
namespace {

// The slot of the simulation's own second switch, after any real source.
constexpr unsigned kSimulatedSlot = 31;

}  // namespace

bool PanelSwitches::Start(std::function<void()> moved) {
    const PanelSettings& settings = settings_;
    moved_ = std::move(moved);
    const bool second = settings.ScanMethod == StepScan;
    const bool latched = settings.LatchPress || settings.PressAtOnce;
    for (SwitchInput& input : inputs_) input.Configure(latched, settings.AcceptTime, settings.IgnoreRepeat);
    inputs_[0].SetJoystickButton(settings.SwitchButton);
    // Button 0 takes the second input off the joystick when the scan method has no use for it,
    // whatever the file names.
    inputs_[1].SetJoystickButton(second ? settings.Switch2Button : 0);

    watched_.clear();
    watchedSlot_.clear();
    const auto watch = [this](int which, SwitchSource::Kind kind, std::int32_t code) {
        if (code == 0) return;
        unsigned slot = 0;
        // Slots count up separately for each switch: a key and a mouse button for both give (0,0),
        // (0,1), (1,0) and (1,1).
        for (const auto& [other, taken] : watchedSlot_) slot += other == which;
        watched_.push_back({kind, static_cast<std::uint8_t>(code)});
        watchedSlot_.emplace_back(which, slot);
    };
    watch(0, SwitchSource::kKey, settings.SwitchKey);
    watch(0, SwitchSource::kMouseButton, settings.SwitchMouse);
    if (second) {
        watch(1, SwitchSource::kKey, settings.Switch2Key);
        watch(1, SwitchSource::kMouseButton, settings.Switch2Mouse);
    }
    // Latched, the joystick is read on the switches' own thread when the
    // services have one: a short press between ticks counts however busy
    // this thread is.
    sampledByServices_ =
        latched && services_.SampleJoystick(static_cast<unsigned>(settings.SwitchJoystick), BeyondFour(),
                                            [this](std::uint32_t buttons, std::int64_t ageMs) {
                                                const std::int64_t at = clock_() - ageMs;
                                                for (SwitchInput& input : inputs_) input.SetJoystick(buttons, at);
                                                if (moved_) moved_();
                                            });
    // With nothing to watch there is nothing the services could refuse, so this succeeds without
    // asking them.
    return !HasEventSwitch() || Take();
}

void PanelSwitches::Stop() {
    StopLearning();
    if (sampledByServices_) services_.SampleJoystick(0, false, nullptr);
    sampledByServices_ = false;
    // Must come before the clearing below: HasEventSwitch looks at watched_, and an empty list
    // would leave the watch in place.
    if (HasEventSwitch()) services_.WatchSwitches({}, nullptr);
    watched_.clear();
    watchedSlot_.clear();
}

bool PanelSwitches::StartLearning(std::function<void(const SwitchSource&)> learned) {
    learner_ = SwitchLearner();
    learning_ = true;
    learning_ = services_.WatchForSwitch([this, learned](const SwitchSource& source, bool down, std::int64_t ageMs) {
        if (!learning_) return;
        const std::optional<SwitchSource> found = learner_.Event(source, down, clock_() - ageMs);
        if (!found) return;
        // The watch ends before `learned` runs, so a new StartLearning made from there is not
        // undone here.
        StopLearning();
        learned(*found);
    });
    return learning_;
}

void PanelSwitches::StopLearning() {
    if (!learning_) return;
    // Cleared before the call, so a report that still arrives during it is ignored by the
    // callback.
    learning_ = false;
    services_.WatchForSwitch(nullptr);
}

bool PanelSwitches::BeyondFour() const {
    // joyGetPos knows four buttons; a switch on a later one needs joyGetPosEx.
    return settings_.SwitchButton > 4 || (settings_.ScanMethod == StepScan && settings_.Switch2Button > 4);
}

bool PanelSwitches::WatchesAKey() const {
    return std::any_of(watched_.begin(), watched_.end(),
                       [](const SwitchSource& source) { return source.kind == SwitchSource::kKey; });
}

bool PanelSwitches::Read(JoystickInfo& joystick) {
    const auto id = static_cast<unsigned>(settings_.SwitchJoystick);
    return (BeyondFour() ? services_.JoyGetPosEx(id, joystick) : services_.JoyGetPos(id, joystick)) == kJoyErrNoError;
}

bool PanelSwitches::ReadJoystick(JoystickInfo& joystick) {
    // Only this read sets the flag. A failed read in Sample leaves it alone, so sampling goes on
    // after one missed answer.
    joystickAnswered_ = Read(joystick);
    return joystickAnswered_;
}

bool PanelSwitches::CheckHooks() {
    if (services_.SwitchKeyHookWorks()) return true;
    // New hooks have seen nothing yet: a down that the old ones reported
    // without its up must not hold a switch for ever.
    const std::int64_t now = inputs_[0].UsesTime() ? clock_() : 0;
    for (const auto& [which, slot] : watchedSlot_) inputs_[static_cast<std::size_t>(which)].SetSource(slot, false, now);
    Take();
    // False even when the new hooks took hold: it speaks of the old ones, and the next call asks
    // about the new.
    return false;
}

bool PanelSwitches::Take() {
    return services_.WatchSwitches(watched_, [this](const SwitchEvent& event) {
        // Stop empties the list, so an event that arrives after it has no entry and is dropped.
        if (event.source >= watchedSlot_.size()) return;
        const auto [which, slot] = watchedSlot_[event.source];
        inputs_[static_cast<std::size_t>(which)].SetSource(slot, event.down, clock_() - event.ageMs);
        if (moved_) moved_();
    });
}

void PanelSwitches::Sample() {
    if (!joystickAnswered_) return;
    JoystickInfo joystick;
    // No answer counts as no button down, so a joystick unplugged in mid-press does not stay held.
    const std::uint32_t buttons = Read(joystick) ? joystick.buttons : 0;
    const std::int64_t now = clock_();
    for (SwitchInput& input : inputs_) input.SetJoystick(buttons, now);
}

void PanelSwitches::SetSimulatedSecond(bool down) { inputs_[1].SetSource(kSimulatedSlot, down, clock_()); }

// Either switch keeps the hold going, and it is timed from the first call that finds one down, not
// from the press. With holdMs 1000, calls at 200 and 1200 give false, then true; later ones give
// false until a call finds both up or ForgetHold runs. A holdMs of 0 is met at the first call, so
// a caller for whom 0 means never must test for it.
bool PanelSwitches::HeldToCancel(std::int32_t holdMs) {
    if (!inputs_[0].Down() && !inputs_[1].Down()) {
        ForgetHold();
        return false;
    }
    const std::int64_t now = clock_();
    if (holdSince_ < 0) holdSince_ = now;
    if (holdUsed_ || now - holdSince_ < holdMs) return false;
    holdUsed_ = true;
    return true;
}

}  // namespace scankeys
