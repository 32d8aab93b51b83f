#pragma once
// The command table: what a Command label's CommandCode does when fired.
// The handlers get the panel they act on; the firing core's own codes go
// back to it.

#include <cstdint>
#include <string>

#include "sheets/command_codes.h"
#include "ui/component.h"

namespace scankeys {

class PanelCommands;
class ULabel;

// Stores the sheet file in the label and loads it, for a command that
// waited: a label that died meanwhile is not touched, but the file is still
// loaded, unless the program is closing.
void LoadChosenSheet(ULabel& label, const ui::ComponentWatch& watch, const std::string& sheetFile,
                     PanelCommands& panel);

// Lets the user pick a label data file, stores it in the label's SheetFile
// and loads it.
void ChooseSheetFile(ULabel& label, PanelCommands& panel);

}  // namespace scankeys
