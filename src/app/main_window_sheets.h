#pragma once
// The main window's sheets: loaded at start-up and on command, their command
// labels bound as they load, and the active one closed.

#include <cstdint>
#include <string>

#include "labels/ulabel.h"

namespace scankeys {

class UTabSheet;

// Gives every Command label of a loaded sheet the handler of its code; a code
// without one keeps a null handler.
void BindCommands(UTabSheet& sheet);

// The command table: the handler of a command code, or null. Defined with the
// handlers (commands/command_table.cpp), which reach the main window through
// Form1; the main window only looks them up.
CommandRoutine CommandHandlerFor(std::int32_t code);

// Loads the file named by the label's SheetFile as a new, active sheet.
void OpenSheetFile(ULabel& label);
// The same for a full path.
void OpenSheetPath(const std::string& path);
// Destroys the active page, if there is one.
void CloseActiveSheet();

}  // namespace scankeys
