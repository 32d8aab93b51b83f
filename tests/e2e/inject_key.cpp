// Taps a key by injecting it, as the utility of a switch interface does:
// keybd_event down, 50 ms, up, with no extra information. Usage:
//   inject_key.exe VIRTUAL_KEY     (decimal, 32 for Space)

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    const unsigned long key = args && count == 2 ? std::wcstoul(args[1], nullptr, 10) : 0;
    LocalFree(args);
    if (key == 0 || key > 255) {
        std::fprintf(stderr, "usage: inject_key.exe VIRTUAL_KEY\n");
        return 2;
    }
    keybd_event(static_cast<BYTE>(key), 0, 0, 0);
    Sleep(50);
    keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
    return 0;
}
