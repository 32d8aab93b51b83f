/*
 * Turns one command line into one run of a command and its exit status. RunCommand binds the
 * options of the subcommands to the fields of a single Options, lets CLI11 fill it, checks the
 * rules CLI11 was not told, and then calls the command that was parsed. Reports go to out and
 * messages to err. Failures come back as exceptions, and the handlers at the end turn them into
 * statuses, so helpers here may throw CLI errors of their own as long as they run inside that try
 * block.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <ostream>

#include "base/sjis.h"
#include "cost_command.h"
#include "headless_program.h"
#include "optimize_command.h"
#include "sheet_check.h"
#include "simulate.h"

#ifdef _WIN32
#include "render_win32.h"
#endif

namespace scankeys::tool {
namespace {

// A command line that is not understood.
constexpr int kUsageStatus = 64;
// The program stops at start-up (simulate, cost, optimize): nothing to run.
constexpr int kStartFailedStatus = 4;
// The scanner model does not follow this folder (cost, optimize).
constexpr int kNotModelledStatus = 3;

// An empty folder stays empty, because adding the slash would name the root instead of a relative
// path.
std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

// Everything any command may be given; each command reads what is its own.
struct Options {
    std::string appDir, pattern, taps, taps2, textFile, sheetFile, outFile, heatFile;
    // -1 stands for not given. SimulateTaps does not get it, since --taps and --taps2 each need
    // --until, which accepts nothing below 0.
    std::int64_t until = -1;
    double seconds = 0;  // 0: no limit
    bool json = false, withPattern = false, force = false, learn = false, noJoystick = false;
    std::vector<std::string> files;
};

// Serves both check and show: the flag picks text or JSON, while the status comes from the same
// reports either way. With no files it relies on appDir being set, which RunCommand has checked.
int CheckOrShow(const Options& o, bool show, std::ostream& out) {
    if (o.files.empty()) {
        // The folder as the program starts from it: its settings, then its start-up sheets.
        const std::string dir = WithSeparator(o.appDir);
        // The settings come first because they name the start-up sheets that are checked next.
        const auto settings = CheckSettings(dir);
        const auto reports = CheckSheets(settings.startupSheets, dir, true);
        out << (show ? ReportJson(settings, reports) : ReportText(settings, reports));
        return ExitStatus(settings, reports);
    }
    // Without --app-dir the first file's folder stands for all the files: given a/x and b/y, both
    // are checked against a.
    const std::string dir = o.appDir.empty() ? ExtractFilePath(o.files[0]) : WithSeparator(o.appDir);
    const auto reports = CheckSheets(o.files, dir);
    out << (show ? ReportJson(reports) : ReportText(reports));
    return ExitStatus(reports);
}

// Runs a pattern when neither taps option has text, otherwise the two tap lists up to --until.
int SimulateCommand(const Options& o, std::ostream& out) {
    const std::string dir = WithSeparator(o.appDir);
    const SimulateOptions options{o.noJoystick};
    if (o.taps.empty() && o.taps2.empty()) return Simulate(dir, o.pattern, out, options);
    std::vector<Tap> taps, taps2;
    // An empty option is not parsed and leaves its list empty, so either switch can be tapped
    // alone. The error thrown is a CLI::ParseError, so RunCommand reports it as a usage error.
    if ((!o.taps.empty() && !ParseTaps(o.taps, taps)) || (!o.taps2.empty() && !ParseTaps(o.taps2, taps2)))
        throw CLI::ValidationError("--taps", "each tap is DOWN-UP in milliseconds, DOWN before UP");
    return SimulateTaps(dir, taps, taps2, o.until, out, options);
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Declared before app because the options keep references to these fields and parse writes
    // through them.
    Options o;
    CLI::App app{"scankeys-sheet: what the program makes of label data files, and what a sheet costs its user",
                 "scankeys-sheet"};
    // Exactly one subcommand must be given, which is why several of them can share fields such as
    // files, outFile and textFile.
    app.require_subcommand(1);
    auto appDir = [&](CLI::App* command, bool required) {
        auto* option = command->add_option("--app-dir", o.appDir, "the application folder (settings and sheets)");
        if (required) option->required();
    };

    auto* check = app.add_subcommand("check", "what becomes of each file, as the start-up sheets load; "
                                              "with --app-dir and no FILE, the folder's settings and start-up sheets");
    appDir(check, false);
    check->add_option("FILE", o.files, "label data files");

    auto* show = app.add_subcommand("show", "the same as JSON");
    appDir(show, false);
    // The flag only has to be present. CheckOrShow goes by which command was parsed and does not
    // look at o.json.
    show->add_flag("--json", o.json, "JSON (the only form)")->required();
    show->add_option("FILE", o.files, "label data files");

    auto* simulate = app.add_subcommand("simulate", "the program headless, one JSON line a tick");
    appDir(simulate, true);
    auto* pattern = simulate->add_option("--switch", o.pattern,
                                         "one character a tick: 0 nothing, 1 the first switch down, 2 the second, "
                                         "3 both, - the joystick not answering");
    // A CLI11 validator returns an empty string to accept and a message to refuse. An empty
    // pattern passes here and is turned down after parsing.
    pattern->check(CLI::Validator(
        [](const std::string& text) {
            return text.find_first_not_of("0123-") == std::string::npos ? std::string() : "only 0 1 2 3 and -";
        },
        "PATTERN"));
    auto* taps = simulate->add_option("--taps", o.taps, "the first switch down from DOWN to UP ms: DOWN-UP,...");
    auto* taps2 = simulate->add_option("--taps2", o.taps2, "the same for the second switch");
    simulate->add_flag("--no-joystick", o.noJoystick,
                       "joystick 0 never answers; with no key or mouse switch named, Space is learned as the switch");
    auto* until = simulate->add_option("--until", o.until, "ms on the program's clock, with --taps")->check(CLI::NonNegativeNumber);
    // A pattern carries its own length, one character a tick, so it excludes the taps and their
    // end time. Taps have no such end and need --until. --until alone passes these rules and is
    // caught after parsing.
    pattern->excludes(taps)->excludes(taps2)->excludes(until);
    taps->needs(until);
    taps2->needs(until);

    auto* cost = app.add_subcommand("cost", "the fewest ticks a perfect user needs to type a text");
    appDir(cost, true);
    cost->add_option("--text", o.textFile, "UTF-8 text to type")->required();
    cost->add_flag("--json", o.json, "one JSON object");
    cost->add_flag("--pattern", o.withPattern, "the presses as a simulate --switch pattern");
    cost->add_flag("--learn", o.learn, "prediction labels learn the text's words as it goes");

    auto* optimize = app.add_subcommand("optimize", "a new sheet on which the text costs less");
    appDir(optimize, true);
    optimize->add_option("--text", o.textFile, "UTF-8 text to type")->required();
    optimize->add_option("--sheet", o.sheetFile, "one of the folder's start-up sheets")->required();
    optimize->add_option("--out", o.outFile, "the new label data file; never one the settings load")->required();
    optimize->add_flag("--force", o.force, "replace --out when it exists");
    optimize->add_option("--seconds", o.seconds, "stop searching then, with the best arrangement found")
        ->check(CLI::PositiveNumber);

#ifdef _WIN32
    auto* render = app.add_subcommand("render", "the sheet as the panel paints it, as PNG");
    appDir(render, true);
    // Exactly one file is taken, so the call to RunRender can use files[0] unchecked.
    render->add_option("SHEET", o.files, "the label data file")->required()->expected(1);
    render->add_option("--out", o.outFile, "the picture")->required();
    render->add_option("--heat", o.heatFile, "colour each label by its share of the cost of this UTF-8 text");
#endif

    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them from the back
        app.parse(reversed);
        // Options that can stand in for each other cannot each be marked required, so this is
        // checked by hand. Testing for empty text also catches an option given as "".
        if (simulate->parsed() && o.pattern.empty() && o.taps.empty() && o.taps2.empty())
            throw CLI::RequiredError("--switch or --taps");
        if ((check->parsed() || show->parsed()) && o.files.empty() && o.appDir.empty())
            throw CLI::RequiredError("FILE or --app-dir");
        if (check->parsed() || show->parsed()) return CheckOrShow(o, show->parsed(), out);
        if (simulate->parsed()) return SimulateCommand(o, out);
        if (cost->parsed()) return RunCost(WithSeparator(o.appDir), o.textFile, o.json, o.withPattern, out, err, o.learn);
        // PositiveNumber refuses an explicit 0, so 0 seconds can only mean that --seconds was left
        // out, and it is passed on as no limit.
        if (optimize->parsed())
            return RunOptimize(WithSeparator(o.appDir), o.textFile, o.sheetFile, o.outFile, out, err, o.force,
                               o.seconds > 0 ? std::optional<double>(o.seconds) : std::nullopt);
#ifdef _WIN32
        if (render->parsed()) return RunRender(WithSeparator(o.appDir), o.files[0], o.outFile, o.heatFile, out, err);
#endif
    } catch (const StartFailed& e) {
        err << "the panel stops at start-up: " << e.what() << "\n";
        return kStartFailedStatus;
    } catch (const NotModelled& e) {
        err << e.what() << "\n";
        return kNotModelledStatus;
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so this handler must stay ahead of the next one.
        // Otherwise asking for help would go to err with status 64.
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        // Takes CLI11's own errors as well as those thrown by hand above and in SimulateCommand.
        err << e.what() << "\n" << app.help();
        return kUsageStatus;
    }
    // Each subcommand defined above returns before this point. A new one that lacks its dispatch
    // line would end here.
    return kUsageStatus;
}

}  // namespace scankeys::tool
