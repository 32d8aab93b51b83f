// Answers the panel's open-file dialog as a user would: waits for it, types
// the path given into its file name box and presses Open. Exits with 0 once
// the dialog has gone, 1 when none came. Usage: choose_file.exe PATH
// (The path comes as UTF-16, so any name can be chosen.)

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr wchar_t kPanelCaption[] = L"scankeys ver.1.0";
// The dialog's file name box (the system's dialog template ids).
constexpr int kFileNameCombo = 0x47C;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1
constexpr ULONGLONG kPatienceMs = 60000;

BOOL CALLBACK FindPanelDialog(HWND window, LPARAM found) {
    wchar_t name[64] = L"", owner[64] = L"";
    GetClassNameW(window, name, 64);
    HWND ownerWindow = GetWindow(window, GW_OWNER);
    if (ownerWindow) GetWindowTextW(ownerWindow, owner, 64);
    if (!IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0 || lstrcmpW(owner, kPanelCaption) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND PanelDialog() {
    HWND found = nullptr;
    EnumWindows(FindPanelDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 2) {
        std::fprintf(stderr, "usage: choose_file.exe PATH\n");
        return 2;
    }
    const std::wstring path = args[1];
    LocalFree(args);

    const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
    HWND dialog = nullptr;
    while (!(dialog = PanelDialog())) {
        if (GetTickCount64() > deadline) {
            std::fprintf(stderr, "choose_file: no open-file dialog of the panel appeared\n");
            return 1;
        }
        Sleep(20);
    }
    std::fprintf(stderr, "choose_file: the dialog is there\n");
    Sleep(200);  // let it finish filling its lists
    const int nameBox = GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit;
    SetDlgItemTextW(dialog, nameBox, path.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    while (IsWindow(dialog)) {
        if (GetTickCount64() > deadline) {
            std::fprintf(stderr, "choose_file: the dialog stayed\n");
            return 1;
        }
        Sleep(20);
    }
    std::fprintf(stderr, "choose_file: chosen\n");
    return 0;
}
