// scankeys-sheet: shows a person who writes label data files what the
// program will make of them, using the program's own loading and scanning
// code without a window.
#include <iostream>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "sheet_check.h"
#include "simulate.h"

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#else
#include "base/text.h"
#endif

namespace {

const char* const kUsage =
    "usage: scankeys-sheet check [--app-dir DIR] FILE...\n"
    "       scankeys-sheet check --app-dir DIR\n"
    "       scankeys-sheet show --json [--app-dir DIR] FILE...\n"
    "       scankeys-sheet show --json --app-dir DIR\n"
    "       scankeys-sheet simulate --app-dir DIR --switch PATTERN\n"
    "       scankeys-sheet simulate --app-dir DIR [--taps DOWN-UP,...] [--taps2 DOWN-UP,...] --until MS\n"
    "check and show with --app-dir and no FILE: the folder's settings file and its start-up sheets.\n"
    "PATTERN has one character per tick: 0 nothing, 1 the first switch down, 2 the second switch\n"
    "down, 3 both, - joystick not answering.\n"
    "--taps presses the first switch from DOWN to UP milliseconds on the program's clock, --taps2\n"
    "the second.\n";

std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::cerr << kUsage;
        return 64;
    }
    const std::string& command = args[0];
    std::string appDir, pattern, taps, taps2, until;
    bool json = false, haveAppDir = false;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string* value = args[i] == "--app-dir" ? &appDir
                             : args[i] == "--switch" ? &pattern
                             : args[i] == "--taps"   ? &taps
                             : args[i] == "--taps2"  ? &taps2
                             : args[i] == "--until"  ? &until
                                                     : nullptr;
        if (args[i] == "--json") {
            json = true;
        } else if (value && i + 1 < args.size()) {
            *value = args[++i];
            haveAppDir = haveAppDir || value == &appDir;
        } else if (args[i].rfind("--", 0) == 0) {
            std::cerr << "unknown option " << args[i] << "\n" << kUsage;
            return 64;
        } else {
            files.push_back(args[i]);
        }
    }
    if (command == "simulate" && (!taps.empty() || !taps2.empty())) {
        std::vector<scankeys::tool::Tap> parsed, parsed2;
        if (!haveAppDir || (!taps.empty() && !scankeys::tool::ParseTaps(taps, parsed)) ||
            (!taps2.empty() && !scankeys::tool::ParseTaps(taps2, parsed2)) || until.empty() ||
            until.find_first_not_of("0123456789") != std::string::npos) {
            std::cerr << kUsage;
            return 64;
        }
        return scankeys::tool::SimulateTaps(WithSeparator(appDir), parsed, parsed2, std::stoll(until), std::cout);
    }
    if (command == "simulate") {
        if (!haveAppDir || pattern.find_first_not_of("0123-") != std::string::npos) {
            std::cerr << kUsage;
            return 64;
        }
        return scankeys::tool::Simulate(WithSeparator(appDir), pattern, std::cout);
    }
    if ((command != "check" && command != "show") || (files.empty() && !haveAppDir) || (command == "show" && !json)) {
        std::cerr << kUsage;
        return 64;
    }
    if (files.empty()) {
        // The folder as the program starts from it: its settings, then its start-up sheets.
        const std::string dir = WithSeparator(appDir);
        const auto settings = scankeys::tool::CheckSettings(dir);
        const auto reports = scankeys::tool::CheckSheets(settings.startupSheets, dir);
        std::cout << (json ? scankeys::tool::ReportJson(settings, reports)
                           : scankeys::tool::ReportText(settings, reports));
        return scankeys::tool::ExitStatus(settings, reports);
    }
    if (!haveAppDir) appDir = scankeys::ExtractFilePath(files[0]);
    const auto reports = scankeys::tool::CheckSheets(files, haveAppDir ? WithSeparator(appDir) : appDir);
    std::cout << (json ? scankeys::tool::ReportJson(reports) : scankeys::tool::ReportText(reports));
    return scankeys::tool::ExitStatus(reports);
}

}  // namespace

// Arguments become Shift_JIS, the program's own text, at the door.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(scankeys::WideToCp932(argv[i]));
    return Run(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(scankeys::Utf8ToCp932(argv[i]));
    return Run(args);
}
#endif
