// The program's switch key hook (HookThread) in a window of its own, for a
// measure of how long a key pressed on the X display takes to reach the
// user-interface thread. It watches Space; each report is logged from the
// window procedure that receives it, with the age the report carries (the
// time since the system saw the key move), and any key message that
// reaches the window too:
//   <ms> ready | report down|up <age ms> | down <vk> | up <vk> | char <code>
// Usage: hook_probe.exe LOG_FILE

#include <windows.h>

#include <shellapi.h>

#include <cstdarg>
#include <cstdio>

#include "log_line.h"
#include "platform/win32/hook_thread.h"

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLogLine(logFile, GetTickCount64(), format, args);
    va_end(args);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN: Log("down 0x%02X", static_cast<unsigned>(wParam)); return 0;
        case WM_KEYUP: Log("up 0x%02X", static_cast<unsigned>(wParam)); return 0;
        case WM_CHAR: Log("char 0x%04X", static_cast<unsigned>(wParam)); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 2) {
        std::fprintf(stderr, "usage: hook_probe.exe LOG_FILE\n");
        return 2;
    }
    logFile = CreateFileW(args[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(args);
    if (logFile == INVALID_HANDLE_VALUE) return 1;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"hook_probe";
    if (!RegisterClassW(&windowClass)) return 1;
    HWND window = CreateWindowExW(0, L"hook_probe", L"hook_probe", WS_OVERLAPPEDWINDOW, 200, 100, 400, 200, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);

    scankeys::HookThread hook([](const scankeys::HookThread::Event& event) {
        Log("report %s %lu", event.down ? "down" : "up", static_cast<unsigned long>(event.ageMs));
    });
    if (!hook.Watch({{scankeys::SwitchSource::kKey, VK_SPACE}})) {
        Log("refused");
        return 1;
    }
    Log("ready");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CloseHandle(logFile);
    return 0;
}
