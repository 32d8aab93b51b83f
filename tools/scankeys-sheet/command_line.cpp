#include "command_line.h"

#include <ostream>

#include "base/sjis.h"
#include "cost_command.h"
#include "optimize_command.h"
#include "sheet_check.h"
#include "simulate.h"

#ifdef _WIN32
#include "render_win32.h"
#endif

namespace scankeys::tool {
namespace {

const char* const kUsage =
    "usage: scankeys-sheet check [--app-dir DIR] FILE...\n"
    "       scankeys-sheet check --app-dir DIR\n"
    "       scankeys-sheet show --json [--app-dir DIR] FILE...\n"
    "       scankeys-sheet show --json --app-dir DIR\n"
    "       scankeys-sheet simulate --app-dir DIR --switch PATTERN\n"
    "       scankeys-sheet simulate --app-dir DIR [--taps DOWN-UP,...] [--taps2 DOWN-UP,...] --until MS\n"
    "       scankeys-sheet cost --app-dir DIR --text FILE [--json] [--pattern]\n"
    "       scankeys-sheet optimize --app-dir DIR --text FILE --sheet SHEET --out NEW\n"
#ifdef _WIN32
    "       scankeys-sheet render --app-dir DIR SHEET --out PICTURE.png [--heat TEXTFILE]\n"
#endif
    "check and show with --app-dir and no FILE: the folder's settings file and its start-up sheets.\n"
    "PATTERN has one character per tick: 0 nothing, 1 the first switch down, 2 the second switch\n"
    "down, 3 both, - joystick not answering.\n"
    "--taps presses the first switch from DOWN to UP milliseconds on the program's clock, --taps2\n"
    "the second.\n";

std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 64;
    }
    const std::string& command = args[0];
    std::string appDir, pattern, taps, taps2, until, textFile, sheetFile, outFile, heatFile;
    bool json = false, haveAppDir = false, withPattern = false;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string* value = args[i] == "--app-dir" ? &appDir
                             : args[i] == "--switch" ? &pattern
                             : args[i] == "--taps"   ? &taps
                             : args[i] == "--taps2"  ? &taps2
                             : args[i] == "--until"  ? &until
                             : args[i] == "--text"   ? &textFile
                             : args[i] == "--sheet"  ? &sheetFile
                             : args[i] == "--out"    ? &outFile
                             : args[i] == "--heat"   ? &heatFile
                                                     : nullptr;
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--pattern") {
            withPattern = true;
        } else if (value && i + 1 < args.size()) {
            *value = args[++i];
            haveAppDir = haveAppDir || value == &appDir;
        } else if (args[i].rfind("--", 0) == 0) {
            err << "unknown option " << args[i] << "\n" << kUsage;
            return 64;
        } else {
            files.push_back(args[i]);
        }
    }
    if (command == "cost") {
        if (!haveAppDir || textFile.empty()) {
            err << kUsage;
            return 64;
        }
        return RunCost(WithSeparator(appDir), textFile, json, withPattern, out, err);
    }
    if (command == "optimize") {
        if (!haveAppDir || textFile.empty() || sheetFile.empty() || outFile.empty()) {
            err << kUsage;
            return 64;
        }
        return RunOptimize(WithSeparator(appDir), textFile, sheetFile, outFile, out, err);
    }
#ifdef _WIN32
    if (command == "render") {
        if (!haveAppDir || files.size() != 1 || outFile.empty()) {
            err << kUsage;
            return 64;
        }
        return RunRender(WithSeparator(appDir), files[0], outFile, heatFile, out, err);
    }
#endif
    if (command == "simulate" && (!taps.empty() || !taps2.empty())) {
        std::vector<Tap> parsed, parsed2;
        if (!haveAppDir || (!taps.empty() && !ParseTaps(taps, parsed)) ||
            (!taps2.empty() && !ParseTaps(taps2, parsed2)) || until.empty() ||
            until.find_first_not_of("0123456789") != std::string::npos) {
            err << kUsage;
            return 64;
        }
        return SimulateTaps(WithSeparator(appDir), parsed, parsed2, std::stoll(until), out);
    }
    if (command == "simulate") {
        if (!haveAppDir || pattern.find_first_not_of("0123-") != std::string::npos) {
            err << kUsage;
            return 64;
        }
        return Simulate(WithSeparator(appDir), pattern, out);
    }
    if ((command != "check" && command != "show") || (files.empty() && !haveAppDir) || (command == "show" && !json)) {
        err << kUsage;
        return 64;
    }
    if (files.empty()) {
        // The folder as the program starts from it: its settings, then its start-up sheets.
        const std::string dir = WithSeparator(appDir);
        const auto settings = CheckSettings(dir);
        const auto reports = CheckSheets(settings.startupSheets, dir);
        out << (json ? ReportJson(settings, reports)
                           : ReportText(settings, reports));
        return ExitStatus(settings, reports);
    }
    if (!haveAppDir) appDir = ExtractFilePath(files[0]);
    const auto reports = CheckSheets(files, haveAppDir ? WithSeparator(appDir) : appDir);
    out << (json ? ReportJson(reports) : ReportText(reports));
    return ExitStatus(reports);
}

}  // namespace scankeys::tool
