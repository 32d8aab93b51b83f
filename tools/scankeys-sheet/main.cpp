// scankeys-sheet: shows a person who writes label data files what the
// program will make of them, using the program's own loading and scanning
// code without a window.
#include <iostream>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "cost_command.h"
#include "optimize_command.h"
#include "sheet_check.h"
#include "simulate.h"

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#include "render_win32.h"
#else
#include "base/text.h"
#endif

namespace {

const char* const kUsage =
    "usage: scankeys-sheet check [--app-dir DIR] FILE...\n"
    "       scankeys-sheet show --json [--app-dir DIR] FILE...\n"
    "       scankeys-sheet simulate --app-dir DIR --switch PATTERN\n"
    "       scankeys-sheet simulate --app-dir DIR --taps DOWN-UP,... --until MS\n"
    "       scankeys-sheet cost --app-dir DIR --text FILE [--json] [--pattern]\n"
    "       scankeys-sheet optimize --app-dir DIR --text FILE --sheet SHEET --out NEW\n"
#ifdef _WIN32
    "       scankeys-sheet render --app-dir DIR SHEET --out PICTURE.png [--heat TEXTFILE]\n"
#endif
    "PATTERN has one character per tick: 1 switch down, 0 up, - joystick not answering.\n"
    "--taps presses the switch from DOWN to UP milliseconds on the program's clock.\n";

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
    std::string appDir, pattern, taps, until, textFile, sheetFile, outFile, heatFile;
    bool json = false, haveAppDir = false, withPattern = false;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--pattern") {
            withPattern = true;
        } else if (args[i] == "--text" && i + 1 < args.size()) {
            textFile = args[++i];
        } else if (args[i] == "--sheet" && i + 1 < args.size()) {
            sheetFile = args[++i];
        } else if (args[i] == "--out" && i + 1 < args.size()) {
            outFile = args[++i];
        } else if (args[i] == "--heat" && i + 1 < args.size()) {
            heatFile = args[++i];
        } else if ((args[i] == "--app-dir" || args[i] == "--switch" || args[i] == "--taps" || args[i] == "--until") &&
                   i + 1 < args.size()) {
            (args[i] == "--app-dir" ? appDir : args[i] == "--switch" ? pattern : args[i] == "--taps" ? taps : until) =
                args[i + 1];
            haveAppDir = haveAppDir || args[i] == "--app-dir";
            ++i;
        } else if (args[i].rfind("--", 0) == 0) {
            std::cerr << "unknown option " << args[i] << "\n" << kUsage;
            return 64;
        } else {
            files.push_back(args[i]);
        }
    }
    if (command == "cost") {
        if (!haveAppDir || textFile.empty()) {
            std::cerr << kUsage;
            return 64;
        }
        return scankeys::tool::RunCost(WithSeparator(appDir), textFile, json, withPattern, std::cout, std::cerr);
    }
    if (command == "optimize") {
        if (!haveAppDir || textFile.empty() || sheetFile.empty() || outFile.empty()) {
            std::cerr << kUsage;
            return 64;
        }
        return scankeys::tool::RunOptimize(WithSeparator(appDir), textFile, sheetFile, outFile, std::cout, std::cerr);
    }
#ifdef _WIN32
    if (command == "render") {
        if (!haveAppDir || files.size() != 1 || outFile.empty()) {
            std::cerr << kUsage;
            return 64;
        }
        return scankeys::tool::RunRender(WithSeparator(appDir), files[0], outFile, heatFile, std::cout, std::cerr);
    }
#endif
    if (command == "simulate" && !taps.empty()) {
        std::vector<scankeys::tool::Tap> parsed;
        if (!haveAppDir || !scankeys::tool::ParseTaps(taps, parsed) || until.empty() ||
            until.find_first_not_of("0123456789") != std::string::npos) {
            std::cerr << kUsage;
            return 64;
        }
        return scankeys::tool::SimulateTaps(WithSeparator(appDir), parsed, std::stoll(until), std::cout);
    }
    if (command == "simulate") {
        if (!haveAppDir || pattern.find_first_not_of("10-") != std::string::npos) {
            std::cerr << kUsage;
            return 64;
        }
        return scankeys::tool::Simulate(WithSeparator(appDir), pattern, std::cout);
    }
    if ((command != "check" && command != "show") || files.empty() || (command == "show" && !json)) {
        std::cerr << kUsage;
        return 64;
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
