#pragma once
// The scan cursor of a sheet: the group it stands on and the label within
// it, shown by colour alone (HiColor highlighted, NormalColor not).
// Every operation does nothing on a sheet without groups; a label index
// outside its group is taken as 0, so nothing ever reaches past the end.

#include "platform/services.h"

namespace scankeys {

class ULabel;
class UTabSheet;

// Puts a cursor that stands on no group onto the first one; false when the
// sheet has no groups (and so nothing to scan).
bool PlaceCursorOnGroup(UTabSheet& sheet);

void UnhighlightGroup(UTabSheet& sheet);
void UnhighlightItem(UTabSheet& sheet);
void AdvanceGroup(UTabSheet& sheet);
void AdvanceItem(UTabSheet& sheet);
// The label under the cursor, or null on a sheet without groups.
const ULabel* ItemUnderCursor(UTabSheet& sheet);
// Whether AdvanceItem would wrap to the group's first label.
bool ItemWouldWrap(UTabSheet& sheet);
// Fires the label under the cursor with the sheet's lock bits; touches
// nothing afterwards, since the command may have closed the sheet.
void FireItem(UTabSheet& sheet, Services& services);

}  // namespace scankeys
