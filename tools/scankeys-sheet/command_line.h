#pragma once
// The command line of scankeys-sheet: check, show --json and simulate.

#include <iosfwd>
#include <string>
#include <vector>

namespace scankeys::tool {

// Runs the command that args (Shift_JIS, without the program's name) give,
// writing its report to out and any usage message to err; returns the exit
// status (64 for a command line that is not understood).
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace scankeys::tool
