#pragma once
// Runs the real program headless from an application folder, with the switch
// scripted tick by tick, and reports each tick as one line of JSON.

#include <iosfwd>
#include <string>

namespace scankeys::tool {

// pattern: one character per tick, "1" button 1 down, "0" up, "-" joystick 0
// not answering. appDir is Shift_JIS and ends with its separator. The
// settings file is read, never written. Returns the exit status.
int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out);

}  // namespace scankeys::tool
