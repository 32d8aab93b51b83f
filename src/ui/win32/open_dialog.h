#pragma once
// The open-file dialog's filter in the form the system wants.

#include "ui/win32/windows_api.h"

#include <string>
#include <string_view>

namespace scankeys::ui::win32 {

// "description|pattern|..." (Shift_JIS) to "description\0pattern\0...\0\0".
// Split after conversion: a Shift_JIS trail byte can be the "|" byte.
std::wstring OpenDialogFilter(std::string_view filterSjis);

// Where a dialog goes so that the panel stays in sight: beside it, right
// then left, where the work area has room, else below or above it; with no
// room anywhere, on the roomiest side, shrunk to that room. Its other edge
// lines up with the panel's, kept within the work area.
RECT PlaceBeside(const RECT& dialog, const RECT& panel, const RECT& work);

}  // namespace scankeys::ui::win32
