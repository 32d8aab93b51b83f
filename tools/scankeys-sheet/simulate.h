#pragma once
// Runs the real program headless from an application folder, with the switch
// scripted, and reports each tick as one line of JSON.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace scankeys::tool {

// pattern: one character per tick, "1" button 1 down, "0" up, "-" joystick 0
// not answering. appDir is Shift_JIS and ends with its separator. The
// settings file is read, never written. Returns the exit status.
int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out);

// A press of the switch from the first time to the second, in milliseconds.
using Tap = std::pair<std::int64_t, std::int64_t>;

// Runs the program's own clock from 0 to untilMs: its timers fire at their
// intervals and the switch goes down and up at the taps' times. With a
// SwitchKey in the settings the taps press that key (the hook reports the
// exact times); otherwise they hold button 1 of joystick 0, which the
// program reads at its ticks and, with LatchPress, every 10 ms.
int SimulateTaps(const std::string& appDir, const std::vector<Tap>& taps, std::int64_t untilMs, std::ostream& out);

// "start-end,start-end,..." in milliseconds; false when the text is not that.
bool ParseTaps(const std::string& text, std::vector<Tap>& taps);

}  // namespace scankeys::tool
