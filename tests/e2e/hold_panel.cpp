// A program that, started from the panel, holds the panel's user-interface
// thread still for a while, as any call that blocks without handling
// messages does (a beep, a slow shell call, a program that is slow to
// start): the thread handles nothing at all meanwhile, not even the calls of
// a hook on it. It first goes idle, so that the panel's wait for it ends at
// once and the command carries on, then holds the thread that owns the
// panel's window, and appends to the log, like keylog.exe:
//   <ms> hold start | hold end | hold failed
// Usage: hold_panel.exe LOG_FILE MILLISECONDS

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr wchar_t kPanelCaption[] = L"scankeys ver.1.0";
constexpr DWORD kSettleMs = 300;  // for the command that started this to end

HANDLE logFile = INVALID_HANDLE_VALUE;

void Log(const char* what) {
    char line[64];
    const int used = std::snprintf(line, sizeof line, "%llu %s\n", static_cast<unsigned long long>(GetTickCount64()), what);
    DWORD written = 0;
    WriteFile(logFile, line, static_cast<DWORD>(used), &written, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 3) {
        std::fprintf(stderr, "usage: hold_panel.exe LOG_FILE MILLISECONDS\n");
        return 2;
    }
    logFile = CreateFileW(args[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD holdMs = static_cast<DWORD>(std::wcstoul(args[2], nullptr, 10));
    LocalFree(args);
    if (logFile == INVALID_HANDLE_VALUE) return 1;

    // Idle: the first message taken from an empty queue ends WaitForInputIdle.
    SetTimer(nullptr, 0, 10, nullptr);
    MSG message;
    GetMessageW(&message, nullptr, 0, 0);
    Sleep(kSettleMs);

    const HWND panel = FindWindowW(nullptr, kPanelCaption);
    const DWORD threadId = panel ? GetWindowThreadProcessId(panel, nullptr) : 0;
    const HANDLE thread = threadId ? OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId) : nullptr;
    if (!thread || SuspendThread(thread) == static_cast<DWORD>(-1)) {
        Log("hold failed");
        return 1;
    }
    Log("hold start");
    Sleep(holdMs);
    Log("hold end");
    ResumeThread(thread);
    CloseHandle(thread);
    CloseHandle(logFile);
    return 0;
}
