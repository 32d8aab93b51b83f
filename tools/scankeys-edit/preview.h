#pragma once
// "利用者の画面で試す": the sheet as it is now, run by the panel's own code
// without a window (the sheet tool's simulate and cost), with the settings
// of the panel's folder and this sheet as its one start-up sheet.

#include <string>
#include <vector>

#include "sheet_document.h"

namespace scankeys::edit {

struct Preview {
    // The labels the panel highlights at each tick while the switch is
    // left alone (indexes of the sheet's labels), from its start.
    std::vector<std::vector<int>> ticks;
    // What typing the text costs, as scankeys-sheet cost tells it (UTF-8),
    // or why it cannot be told.
    std::string cost;
    int costStatus = 0;  // cost's exit status: 0 all typed, 1 some characters untypable, 2 and 3 none
};

// appDir: the panel's folder (Shift_JIS, with its separator), whose
// settings are read, never written. textUtf8: the text to type.
Preview TryOnUserScreen(const SheetDocument& doc, const std::string& appDir, const std::string& textUtf8, int ticks);

// The scan order as a carer reads it, one line a tick, one round (Shift_JIS).
std::string ScanOrderText(const SheetDocument& doc, const Preview& preview);

}  // namespace scankeys::edit
