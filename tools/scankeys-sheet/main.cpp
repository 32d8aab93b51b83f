// scankeys-sheet: shows a person who writes label data files what the
// program will make of them, using the program's own loading and scanning
// code without a window.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <sstream>

#include "platform/win32/wide_paths.h"
#include "platform/win32/wide_text.h"
#else
#include "base/text.h"
#endif

// Arguments become Shift_JIS, the program's own text, at the door.
#ifdef _WIN32
namespace {

// The output is UTF-8. A console would show those bytes in its own code page
// (932 on a Japanese Windows) as garbage, so a console is given the text as
// UTF-16; a file or a pipe gets the bytes.
void Write(DWORD which, const std::string& utf8) {
    if (utf8.empty()) return;
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0, written = 0;
    if (handle != INVALID_HANDLE_VALUE && handle && GetConsoleMode(handle, &mode)) {
        const int size = scankeys::ApiLength(utf8.size());
        std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
                          L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        std::fwrite(utf8.data(), 1, utf8.size(), which == STD_OUTPUT_HANDLE ? stdout : stderr);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // Any argument may be a path; its real name is kept for when it is opened.
        scankeys::ProgramWidePaths().Register(argv[i]);
        args.push_back(scankeys::WideToCp932(argv[i]));
    }
    std::ostringstream out, err;
    const int status = scankeys::tool::RunCommand(args, out, err);
    Write(STD_OUTPUT_HANDLE, out.str());
    Write(STD_ERROR_HANDLE, err.str());
    return status;
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(scankeys::Utf8ToCp932(argv[i]));
    return scankeys::tool::RunCommand(args, std::cout, std::cerr);
}
#endif
