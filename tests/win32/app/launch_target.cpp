// A small program for the launch commands to start: it writes its arguments,
// one a line in UTF-8, to the file named by its last argument, then shows a
// top-level window titled with them and waits to be closed. Each minimise or
// restore the window is sent is added as a line to that file + ".commands",
// so that a test can see that it was brought forward.

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

namespace {

constexpr wchar_t kClass[] = L"scankeys.LaunchTarget";
std::wstring commandLog;

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Written and closed before the window exists: whoever finds the window
// finds the file complete.
bool WriteArguments(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

void LogCommand(const char* line) {
    HANDLE file = CreateFileW(commandLog.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before it is handled: a sender waits for the handling.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) LogCommand("minimize\n");
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) LogCommand("restore\n");
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 2) return 2;
    std::wstring title;
    std::string lines;
    for (int i = 1; i < count; ++i) {
        if (i > 1) title += L' ';
        title += arguments[i];
        lines += Utf8(arguments[i]) + "\n";
    }
    commandLog = std::wstring(arguments[count - 1]) + L".commands";
    const bool written = WriteArguments(arguments[count - 1], lines);
    LocalFree(arguments);
    if (!written) return 3;

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClass;
    if (!RegisterClassExW(&windowClass)) return 4;
    HWND window = CreateWindowExW(0, kClass, title.c_str(), WS_OVERLAPPEDWINDOW, 700, 100, 320, 200, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return 5;
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
