/*
 * Ties the page control's sheets to the ids the scanner knows them by: Sync rebuilds ids_ and
 * sheets_ in step, and the lookups rely on the last Sync.
 */
#include "panel/scan_session.h"

#include <algorithm>

#include "labels/ulabel.h"
#include "sheets/utabsheet.h"

namespace scankeys {

UTabSheet* ScanSession::Sync(const ui::PageControl& pages) {
    ids_.clear();
    sheets_.clear();
    std::int32_t active = -1;
    for (int p = 0; p < pages.PageCount(); ++p) {
        auto* sheet = dynamic_cast<UTabSheet*>(pages.Page(p));
        if (!sheet) continue;
        // 0 means not named yet; ids count up from 1 and are not given out twice.
        if (sheet->ScanId == 0) sheet->ScanId = ++lastId_;
        // An index among the sheets kept here, not among all pages, since pages of another kind
        // are skipped.
        if (sheet == pages.ActivePage()) active = static_cast<std::int32_t>(ids_.size());
        ids_.push_back(sheet->ScanId);
        sheets_.push_back(sheet);
    }
    scanner.SetPages(ids_, active);
    return active >= 0 ? sheets_[static_cast<std::size_t>(active)] : nullptr;
}

// The id must be one from the last Sync: an unknown one would index past the end of sheets_.
UTabSheet& ScanSession::Sheet(std::int32_t id) const {
    return *sheets_[static_cast<std::size_t>(std::find(ids_.begin(), ids_.end(), id) - ids_.begin())];
}

ULabel& ScanSession::Item(const ScanPage& page) const {
    return *Sheet(page.sheet).GroupAt(page.CurrentGroup)->second[static_cast<std::size_t>(page.ItemIndex)];
}

ScanPage* ScanSession::CursorOf(const UTabSheet& sheet) {
    return sheet.ScanId != 0 ? scanner.CursorOf(sheet.ScanId) : nullptr;
}

}  // namespace scankeys
