// Asks the panel to close, as its close box does: WM_CLOSE to the window
// whose caption begins "scankeys ver.". Exit status 0 once posted, 1 when
// there is no such window.
//   close_panel.exe

#include <windows.h>

#include <cwchar>

namespace {

BOOL CALLBACK FindPanel(HWND window, LPARAM found) {
    wchar_t caption[128] = L"";
    GetWindowTextW(window, caption, 128);
    if (!IsWindowVisible(window) || std::wcsncmp(caption, L"scankeys ver.", 13) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HWND panel = nullptr;
    EnumWindows(FindPanel, reinterpret_cast<LPARAM>(&panel));
    return panel && PostMessageW(panel, WM_CLOSE, 0, 0) ? 0 : 1;
}
