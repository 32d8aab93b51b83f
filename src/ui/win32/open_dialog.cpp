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

RECT PlaceBeside(const RECT& dialog, const RECT& panel, const RECT& work) {
    const LONG width = dialog.right - dialog.left, height = dialog.bottom - dialog.top;
    // Along the side: lined up with the panel, within the work area.
    const auto along = [](LONG start, LONG size, LONG low, LONG high) {
        return std::max(low, std::min(start, high - size));
    };
    const LONG top = along(panel.top, height, work.top, work.bottom);
    const LONG left = along(panel.left, width, work.left, work.right);
    struct Side {
        LONG room;
        bool across;  // beside the panel (left or right) rather than above or below
        bool after;   // right or below
    };
    const Side sides[] = {{work.right - panel.right, true, true},
                          {panel.left - work.left, true, false},
                          {work.bottom - panel.bottom, false, true},
                          {panel.top - work.top, false, false}};
    const Side* chosen = nullptr;
    for (const Side& side : sides)
        if (side.room >= (side.across ? width : height)) {
            chosen = &side;
            break;
        }
    if (!chosen) {
        // No side has room enough: the one with the most, shrunk to it.
        chosen = &sides[0];
        for (const Side& side : sides)
            if (side.room > chosen->room) chosen = &side;
    }
    const LONG room = std::max<LONG>(chosen->room, 0);
    if (chosen->across) {
        const LONG w = std::min(width, room);
        const LONG x = chosen->after ? panel.right : panel.left - w;
        return RECT{x, top, x + w, top + height};
    }
    const LONG h = std::min(height, room);
    const LONG y = chosen->after ? panel.bottom : panel.top - h;
    return RECT{left, y, left + width, y + h};
}

namespace {

// The explorer dialog's hook: once the dialog is laid out, it moves beside
// the panel that owns it.
UINT_PTR CALLBACK PlaceDialog(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->code != CDN_INITDONE) return 0;
    const HWND dialog = GetParent(hook);
    const HWND panel = dialog ? GetWindow(dialog, GW_OWNER) : nullptr;
    RECT frame, panelFrame;
    if (!panel || !IsWindowVisible(panel) || !GetWindowRect(dialog, &frame) || !GetWindowRect(panel, &panelFrame))
        return 0;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(panel, MONITOR_DEFAULTTONEAREST), &monitor)) return 0;
    const RECT place = PlaceBeside(frame, panelFrame, monitor.rcWork);
    SetWindowPos(dialog, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

}  // namespace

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
    // The hook places the dialog beside the panel, never over it: the user
    // scans the panel's labels into it. Sizing lets it shrink to the room.
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK |
                    OFN_ENABLESIZING;
    request.lpfnHook = win32::PlaceDialog;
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
