// The Windows entry: the real services and windows, then the program.
#include <windows.h>

#include "app/program.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/executable_path.h"
#include "platform/win32/wide_paths.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_services.h"
#include "ui/win32/win32_backend.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before any shell call, and left only once everything else has gone.
    const scankeys::ComApartment com;
    scankeys::Win32Services services;
    scankeys::ui::Win32Backend backend;
    // Without its window classes no window can be made; the error display
    // (a plain message box) still can.
    backend.Init();
    const std::wstring exe = scankeys::ExecutablePath();
    // The folder's real name, for every file the program opens in it.
    scankeys::ProgramWidePaths().Register(scankeys::WideFolderOf(exe));
    return scankeys::RunProgram(services, backend, scankeys::WideToCp932(exe));
}
