#pragma once
// The command table: what a Command label's CommandCode does when fired.

#include <cstdint>

#include "sheets/command_codes.h"

namespace scankeys {

class ULabel;

// Toggles one lock bit of the master LockFlags with its indicator, then
// copies the master to every sheet.
void ToggleLock(std::int32_t bit, ULabel* indicator);

// Lets the user pick a label data file, stores it in the label's SheetFile
// and loads it.
void ChooseSheetFile(ULabel& label);

}  // namespace scankeys
