#pragma once
// The main window's sheets: loaded at start-up and on command, their command
// labels bound as they load, and the active one closed.

#include <cstdint>
#include <string>

#include "labels/ulabel.h"

namespace scankeys {

class TForm1;
class UTabSheet;

// Gives every Command label of a loaded sheet the handler of its code; a code
// without one keeps a null handler. What the sheet's labels use (a voice, the
// message, the prediction) the panel then makes ready.
void BindCommands(UTabSheet& sheet, TForm1& panel);

// The command table: the handler of a command code, or null. Defined with the
// handlers (commands/command_table.cpp), which get the panel they act on;
// the main window only looks them up.
CommandRoutine CommandHandlerFor(std::int32_t code);

// Loads a new sheet's file into it, with the file's stamp taken before it is
// read (a save meanwhile shows as a change later): LoadSheet's answer.
std::int32_t LoadWatchedSheet(TForm1& form, UTabSheet& sheet, const std::string& path);

}  // namespace scankeys
