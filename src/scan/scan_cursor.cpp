/*
 * Moves the scanning highlight over a sheet's groups and over the labels inside one group, and
 * fires the label it rests on. The position lives in the sheet itself, as CurrentGroup and
 * ItemIndex, and either may be stale on entry. Each public function therefore goes through
 * PlaceCursorOnGroup before touching a group, and does nothing on a sheet without groups.
 */
#include "scan/scan_cursor.h"

#include "labels/ulabel.h"
#include "sheets/utabsheet.h"

namespace scankeys {
namespace {

std::vector<ULabel*>& Group(UTabSheet& sheet) { return sheet.CurrentGroup->second; }

// The label at ItemIndex, which is first put back to 0 when it lies outside
// the group (after a tab change while choosing, say).
ULabel& ClampedItem(UTabSheet& sheet) {
    // The group must hold at least one label, since index 0 is used without a further check.
    auto& group = Group(sheet);
    if (sheet.ItemIndex < 0 || sheet.ItemIndex >= static_cast<std::int32_t>(group.size())) sheet.ItemIndex = 0;
    return *group[static_cast<std::size_t>(sheet.ItemIndex)];
}

void Paint(std::vector<ULabel*>& labels, ui::Color color) {
    for (ULabel* label : labels) label->SetColor(color);
}

}  // namespace

bool PlaceCursorOnGroup(UTabSheet& sheet) {
    if (sheet.GroupMap.empty()) return false;
    if (sheet.CurrentGroup == sheet.GroupMap.end()) sheet.CurrentGroup = sheet.GroupMap.begin();
    return true;
}

void UnhighlightGroup(UTabSheet& sheet) {
    if (PlaceCursorOnGroup(sheet)) Paint(Group(sheet), sheet.NormalColor);
}

void UnhighlightItem(UTabSheet& sheet) {
    if (PlaceCursorOnGroup(sheet)) ClampedItem(sheet).SetColor(sheet.NormalColor);
}

void AdvanceGroup(UTabSheet& sheet) {
    if (!PlaceCursorOnGroup(sheet)) return;
    // The old group is repainted before the iterator moves on, or it would stay highlighted.
    // ItemIndex is not reset here.
    Paint(Group(sheet), sheet.NormalColor);
    if (++sheet.CurrentGroup == sheet.GroupMap.end()) sheet.CurrentGroup = sheet.GroupMap.begin();
    Paint(Group(sheet), sheet.HiColor);
}

void AdvanceItem(UTabSheet& sheet) {
    if (!PlaceCursorOnGroup(sheet)) return;
    ClampedItem(sheet).SetColor(sheet.NormalColor);
    // A stale index is clamped before this step: 7 in a group of three becomes 0, then 1.
    if (++sheet.ItemIndex >= static_cast<std::int32_t>(Group(sheet).size())) sheet.ItemIndex = 0;
    ClampedItem(sheet).SetColor(sheet.HiColor);
}

const ULabel* ItemUnderCursor(UTabSheet& sheet) {
    return PlaceCursorOnGroup(sheet) ? &ClampedItem(sheet) : nullptr;
}

bool ItemWouldWrap(UTabSheet& sheet) {
    if (!PlaceCursorOnGroup(sheet)) return false;
    // Called only to repair ItemIndex. A stale 9 in a group of three would otherwise report a
    // wrap, while the repaired 0 does not.
    ClampedItem(sheet);
    return sheet.ItemIndex + 1 >= static_cast<std::int32_t>(Group(sheet).size());
}

void FireItem(UTabSheet& sheet, Services& services) {
    if (!PlaceCursorOnGroup(sheet)) return;
    const std::int32_t locks = sheet.LockFlags;
    ClampedItem(sheet).FireLabel(services, locks);
}

}  // namespace scankeys
