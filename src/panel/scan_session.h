#pragma once
// The panel's scanning: the scanner (scan/scanner.h) and the pages it scans,
// in tab order, as the page control has them. A sheet is named once, when
// it first shows on a page: a sheet loaded later is a new one, whatever its
// address.

#include <cstdint>
#include <vector>

#include "scan/scanner.h"

namespace scankeys {

namespace ui {
class PageControl;
}
class ULabel;
class UTabSheet;

class ScanSession {
public:
    Scanner scanner;

    // The scanner's pages as the page control has them now; the active one's
    // sheet, or null.
    UTabSheet* Sync(const ui::PageControl& pages);
    // A sheet of the pages last synced, by the scanner's name for it.
    UTabSheet& Sheet(std::int32_t id) const;
    // The label under a page's cursor.
    ULabel& Item(const ScanPage& page) const;
    // The scan cursor of a sheet on a page as last synced, or null.
    ScanPage* CursorOf(const UTabSheet& sheet);

private:
    std::vector<std::int32_t> ids_;   // the pages' sheets as the scanner names them
    std::vector<UTabSheet*> sheets_;  // the same sheets
    std::int32_t lastId_ = 0;
};

}  // namespace scankeys
