#pragma once
// The open-file dialog's filter in the form the system wants.

#include <string>
#include <string_view>

namespace scankeys::ui::win32 {

// "description|pattern|..." (Shift_JIS) to "description\0pattern\0...\0\0".
// Split after conversion: a Shift_JIS trail byte can be the "|" byte.
std::wstring OpenDialogFilter(std::string_view filterSjis);

}  // namespace scankeys::ui::win32
