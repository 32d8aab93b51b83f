#pragma once
// Runs the real program headless from an application folder, with the switch
// scripted, and reports each tick as one line of JSON.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace scankeys::tool {

// pattern: one character per tick, "0" nothing, "1" the first switch down,
// "2" the second switch down, "3" both, "-" the joystick not answering. A
// switch is its joystick button when it has one (the first always has),
// otherwise its key, its mouse button, or, for a second switch the settings
// do not name, the simulation's own: step scanning never lacks one. appDir is
// Shift_JIS and ends with its separator. The settings file is read, never
// written. Returns the exit status.
int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out);

// How the prediction labels start for a measure: no user's words, learning
// as the text goes or not.
struct PredictionStart {
    bool learn = false;
};
int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out, const PredictionStart& start);

// What a run does, as the services record it, for a reader of its own: the
// actions in order, handed out as each label is about to fire and as each
// tick ends, each time followed by whether the panel's IME is on then.
class SimulationWatch {
public:
    virtual ~SimulationWatch() = default;
    virtual void Actions(const std::vector<std::string>& actions) = 0;
    virtual void ImeIs(bool on) = 0;
};
void SimulateWatched(const std::string& appDir, const std::string& pattern, const PredictionStart& start,
                     SimulationWatch& watch);

// How a run differs from the program on a desk with a joystick.
struct SimulateOptions {
    // Joystick 0 never answers: the first switch is its key or mouse button
    // only. With neither named (and LearnSwitch), the panel asks for a
    // switch ("learn switch"), and the first switch's presses are Space,
    // which it learns ("switch key 0x20"); a pattern's "-" is then "0".
    bool noJoystick = false;
};
int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out, const SimulateOptions& options);

// A press of the switch from the first time to the second, in milliseconds.
using Tap = std::pair<std::int64_t, std::int64_t>;

// Runs the program's own clock from 0 to untilMs: its timers fire at their
// intervals and the first switch goes down and up at the taps' times, the
// second at those of taps2. A switch with a key (or else a mouse button) in
// the settings presses that (the hook reports the exact times); otherwise it
// holds its joystick button, which the program reads at its ticks and, with
// LatchPress or PressAtOnce, every 10 ms; a second switch the settings do not
// name is the simulation's own.
int SimulateTaps(const std::string& appDir, const std::vector<Tap>& taps, std::int64_t untilMs, std::ostream& out);
int SimulateTaps(const std::string& appDir, const std::vector<Tap>& taps, const std::vector<Tap>& taps2,
                 std::int64_t untilMs, std::ostream& out, const SimulateOptions& options = {});

// "start-end,start-end,..." in milliseconds; false when the text is not that.
bool ParseTaps(const std::string& text, std::vector<Tap>& taps);

}  // namespace scankeys::tool
