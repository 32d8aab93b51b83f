// The window a user types into, for the key switch test: a plain focused
// window that appends to a log file what reaches it, one line per event,
// each written straight to the file so that a reader sees it at once:
//   <ms> ready | focus | blur | down <vk> | up <vk> | sysdown <vk> | sysup <vk> | char <code>
//   <ms> button down <n> | button up <n>     (1 left, 2 right, 3 middle, 4 and 5 the side buttons)
// It also watches the panel from outside: its progress bar, the one control
// that shows when a tick has passed, its caption (UTF-8), and any dialog box
// of the panel's process, which would stop the scanning, and its closing:
//   <ms> panel | progress <position> | caption <text> | dialog <title> | gone <title>
// Codes are hexadecimal (0x31). With --realtime the first field is instead
// the wall clock in microseconds since 1970 (as bash's EPOCHREALTIME without
// its point), for a script to time what it sent.
// With --with-panel it ends once the panel it saw has gone (for a keylog
// that the panel itself starts).
// Usage: keylog.exe LOG_FILE [--realtime | --with-panel]

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "log_line.h"

namespace {

// The panel's caption begins so; the panel may add to it.
constexpr wchar_t kPanelCaption[] = L"scankeys ver.1.0";
constexpr UINT_PTR kWatchTimer = 1;

HANDLE logFile = INVALID_HANDLE_VALUE;
HWND panel = nullptr;
HWND progressBar = nullptr;
long long lastPosition = -1;
wchar_t lastCaption[128] = L"";
HWND dialogsSeen[16] = {};
wchar_t dialogTitles[16][96] = {};
bool dialogsGone[16] = {};
using PreciseTime = void(WINAPI*)(FILETIME*);
PreciseTime realtime = nullptr;  // set with --realtime
bool withPanel = false;          // set with --with-panel
bool panelSeen = false;

unsigned long long Now() {
    if (!realtime) return GetTickCount64();
    FILETIME time;
    realtime(&time);
    const unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (ticks - 116444736000000000ULL) / 10;  // 100 ns since 1601 to microseconds since 1970
}

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLogLine(logFile, Now(), format, args);
    va_end(args);
}

BOOL CALLBACK FindProgressBar(HWND child, LPARAM found) {
    wchar_t name[64] = L"";
    GetClassNameW(child, name, 64);
    if (lstrcmpiW(name, PROGRESS_CLASSW) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

BOOL CALLBACK FindPanel(HWND window, LPARAM found) {
    wchar_t caption[128] = L"";
    GetWindowTextW(window, caption, 128);
    const int length = lstrlenW(kPanelCaption);
    if (!IsWindowVisible(window) || CompareStringOrdinal(caption, length, kPanelCaption, length, FALSE) != CSTR_EQUAL ||
        (caption[length] != L'\0' && caption[length] != L' '))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

std::string Utf8(const wchar_t* text) {
    char bytes[192] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    return bytes;
}

// A dialog box of the panel's process, logged once each.
BOOL CALLBACK FindDialog(HWND window, LPARAM panelProcess) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != static_cast<DWORD>(panelProcess) || lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    for (int i = 0; i < 16; ++i) {
        HWND& seen = dialogsSeen[i];
        if (seen == window) return TRUE;
        if (!seen) {
            seen = window;
            GetWindowTextW(window, dialogTitles[i], 96);
            Log("dialog %s", Utf8(dialogTitles[i]).c_str());
            return TRUE;
        }
    }
    return TRUE;
}

// A dialog box logged before that is no longer on screen, logged once.
void LogGoneDialogs() {
    for (int i = 0; i < 16 && dialogsSeen[i]; ++i) {
        if (dialogsGone[i] || (IsWindow(dialogsSeen[i]) && IsWindowVisible(dialogsSeen[i]))) continue;
        dialogsGone[i] = true;
        Log("gone %s", Utf8(dialogTitles[i]).c_str());
    }
}

void WatchPanel() {
    if (!progressBar || !IsWindow(progressBar)) {
        if (withPanel && panelSeen) {
            PostQuitMessage(0);
            return;
        }
        progressBar = nullptr;
        panel = nullptr;
        EnumWindows(FindPanel, reinterpret_cast<LPARAM>(&panel));
        if (!panel) return;
        EnumChildWindows(panel, FindProgressBar, reinterpret_cast<LPARAM>(&progressBar));
        if (!progressBar) return;
        panelSeen = true;
        Log("panel");
    }
    wchar_t caption[128] = L"";
    GetWindowTextW(panel, caption, 128);
    if (lstrcmpW(caption, lastCaption) != 0) {
        lstrcpynW(lastCaption, caption, 128);
        Log("caption %s", Utf8(caption).c_str());
    }
    DWORD process = 0;
    GetWindowThreadProcessId(panel, &process);
    EnumWindows(FindDialog, static_cast<LPARAM>(process));
    LogGoneDialogs();
    DWORD_PTR position = 0;
    if (!SendMessageTimeoutW(progressBar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 500, &position)) return;
    if (static_cast<long long>(position) == lastPosition) return;
    lastPosition = static_cast<long long>(position);
    Log("progress %lld", lastPosition);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN: Log("down 0x%02X", static_cast<unsigned>(wParam)); return 0;
        case WM_KEYUP: Log("up 0x%02X", static_cast<unsigned>(wParam)); return 0;
        case WM_SYSKEYDOWN: Log("sysdown 0x%02X", static_cast<unsigned>(wParam)); break;
        case WM_SYSKEYUP: Log("sysup 0x%02X", static_cast<unsigned>(wParam)); break;
        case WM_CHAR: Log("char 0x%04X", static_cast<unsigned>(wParam)); return 0;
        case WM_LBUTTONDOWN: Log("button down 1"); return 0;
        case WM_LBUTTONUP: Log("button up 1"); return 0;
        case WM_RBUTTONDOWN: Log("button down 2"); return 0;
        case WM_RBUTTONUP: Log("button up 2"); return 0;
        case WM_MBUTTONDOWN: Log("button down 3"); return 0;
        case WM_MBUTTONUP: Log("button up 3"); return 0;
        case WM_XBUTTONDOWN: Log("button down %d", HIWORD(wParam) == XBUTTON2 ? 5 : 4); return TRUE;
        case WM_XBUTTONUP: Log("button up %d", HIWORD(wParam) == XBUTTON2 ? 5 : 4); return TRUE;
        case WM_SETFOCUS: Log("focus"); return 0;
        case WM_KILLFOCUS: Log("blur"); return 0;
        case WM_TIMER:
            if (wParam == kWatchTimer) WatchPanel();
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool option = count == 3 && (lstrcmpW(args[2], L"--realtime") == 0 || lstrcmpW(args[2], L"--with-panel") == 0);
    if (!args || count < 2 || count > 3 || (count == 3 && !option)) {
        std::fprintf(stderr, "usage: keylog.exe LOG_FILE [--realtime | --with-panel]\n");
        return 2;
    }
    withPanel = count == 3 && lstrcmpW(args[2], L"--with-panel") == 0;
    if (count == 3 && !withPanel) {
        realtime = reinterpret_cast<PreciseTime>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
        if (!realtime) {
            std::fprintf(stderr, "keylog: no precise wall clock here\n");
            return 1;
        }
    }
    logFile = CreateFileW(args[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(args);
    if (logFile == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "keylog: cannot open the log file\n");
        return 1;
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"keylog";
    if (!RegisterClassW(&windowClass)) return 1;
    // Away from where the panel opens, so that neither covers the other.
    HWND window = CreateWindowExW(0, L"keylog", L"keylog", WS_OVERLAPPEDWINDOW, 200, 100, 400, 200, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    SetTimer(window, kWatchTimer, 10, nullptr);
    Log("ready");

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CloseHandle(logFile);
    return 0;
}
