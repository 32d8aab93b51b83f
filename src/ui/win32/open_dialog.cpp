#include "ui/win32/open_dialog.h"

#include "ui/win32/windows_api.h"

#include <commdlg.h>

#include <algorithm>

#include "platform/win32/wide_paths.h"
#include "platform/win32/wide_text.h"
#include "ui/nonvisual.h"
#include "ui/win32/win32_backend.h"

namespace scankeys::ui {

namespace win32 {

std::wstring OpenDialogFilter(std::string_view filterSjis) {
    if (filterSjis.empty()) return {};
    std::wstring filter = Cp932ToWide(filterSjis);
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.append(2, L'\0');
    return filter;
}

}  // namespace win32

void Win32Backend::CancelOpenDialog() {
    // Not the error display, should it show above the dialog.
    const std::uintptr_t box = errorOpen_ ? win32::NewDialog(beforeError_) : 0;
    const HWND dialog = reinterpret_cast<HWND>(win32::NewDialog(beforeDialog_, box));
    if (dialog) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

bool Win32Backend::ExecuteOpenDialog(OpenDialog& dialog) {
    const std::wstring filter = win32::OpenDialogFilter(dialog.filter);
    std::wstring path(4096, L'\0');
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = reinterpret_cast<HWND>(ApplicationHandle());
    request.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    request.lpstrFile = path.data();
    request.nMaxFile = static_cast<DWORD>(path.size());
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    beforeDialog_ = win32::ThreadDialogs();
    const BOOL chosen = GetOpenFileNameW(&request);
    beforeDialog_.clear();
    if (!chosen) return false;
    path.resize(wcslen(path.c_str()));
    // The program keeps the name as Shift_JIS; its real name is kept here,
    // for when it is opened.
    ProgramWidePaths().Register(path);
    dialog.fileName = WideToCp932(path);
    return true;
}

}  // namespace scankeys::ui
