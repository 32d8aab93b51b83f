// The Windows entry: the real services and windows, then the program.
#include <windows.h>

#include <string>

#include "app/program.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_services.h"
#include "ui/win32/win32_backend.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    scankeys::Win32Services services;
    scankeys::ui::Win32Backend backend;
    // Without its window classes no window can be made; the error display
    // (a plain message box) still can.
    backend.Init();
    return scankeys::RunProgram(services, backend, scankeys::WideToCp932(path));
}
