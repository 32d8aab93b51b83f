#pragma once
// The program entry, on any platform: the single-instance guard, the main
// window and the message loop.

#include <string>

#include "platform/services.h"
#include "ui/backend.h"

namespace scankeys {

// Runs the program to its end. Always returns exit code 0; every error on
// the way is shown in the error display.
int RunProgram(Services& services, ui::Backend& backend, const std::string& exePath);

}  // namespace scankeys
