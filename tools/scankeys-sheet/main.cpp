// scankeys-sheet: shows a person who writes label data files what the
// program will make of them, using the program's own loading and scanning
// code without a window.
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"

#ifdef _WIN32
#include "platform/win32/wide_paths.h"
#include "platform/win32/wide_text.h"
#else
#include "base/text.h"
#endif

// Arguments become Shift_JIS, the program's own text, at the door.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // Any argument may be a path; its real name is kept for when it is opened.
        scankeys::ProgramWidePaths().Register(argv[i]);
        args.push_back(scankeys::WideToCp932(argv[i]));
    }
    return scankeys::tool::RunCommand(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(scankeys::Utf8ToCp932(argv[i]));
    return scankeys::tool::RunCommand(args, std::cout, std::cerr);
}
#endif
