#include "simulate.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "app/main_window.h"
#include "headless_program.h"
#include "json_line.h"
#include "labels/ulabel.h"
#include "base/text.h"
#include "sheets/utabsheet.h"
#include "text/keyboard_jp109.h"

namespace scankeys::tool {
namespace {

constexpr unsigned kJoystickNotAnswering = 165;  // what Windows says without a joystick

const char* ModeName(std::int32_t mode) {
    switch (mode) {
        case ScanGroups: return "ScanGroups";
        case ScanItems: return "ScanItems";
        default: return "ItemSelected";
    }
}

// The fake's record of an action, in the words of the report.
std::string EventText(const std::string& action) {
    auto startsWith = [&](const char* prefix) { return action.rfind(prefix, 0) == 0; };
    if (startsWith("createprocess ")) return "launch " + Cp932ToUtf8(action.substr(14));
    if (startsWith("shellopen ")) return "shell open " + Cp932ToUtf8(action.substr(10));
    if (startsWith("speak ")) return "speak " + Cp932ToUtf8(action.substr(6));
    if (startsWith("say ")) return "say " + Cp932ToUtf8(action.substr(4));
    if (startsWith("typetext ")) return "type " + Cp932ToUtf8(action.substr(9));
    if (startsWith("sendmessage ")) {
        const std::string window = action.substr(12, 10);
        if (action.find(" 0xF060 ") != std::string::npos) return "foreground close " + window;
        if (action.find(" 0xF020 ") != std::string::npos) return "minimize " + window;
        if (action.find(" 0xF120 ") != std::string::npos) return "restore " + window;
    }
    return action;
}

// The program, headless, with a report line after every tick of Timer1 and,
// with PressAtOnce, after every action of a switch between ticks.
class Simulation {
public:
    void StartPrediction(const PredictionStart& start) {
        form_.PredictFromNothing(start.learn);
        predictions_ = form_.PredictionCaptions();
    }
    void Watch(SimulationWatch& watch) {
        watch_ = &watch;
        form_.onFiring = [this] { TakeActions(); };
    }

    Simulation(const std::string& appDir, std::ostream& out, const SimulateOptions& options = {})
        : program_(appDir), out_(out), noJoystick_(options.noJoystick) {
        if (noJoystick_) services_.joystickResult = kJoystickNotAnswering;
        // The simulated second switch stands for whatever the settings name,
        // or for one they do not name.
        program_.Start();
        if (form_.switches.Learning()) learnShown_ = false;
        app_.SetMainForm(&form_);
        // The settings file is the user's: a simulation never closes the window.
        form_.onClose = [this] { app_.Terminate(); };
        form_.Clock = [this] { return backend_.Now(); };
        form_.Timer1->onTimer = [this] {
            form_.Timer1Timer();
            ++ticks_;
            Report("tick");
        };
        form_.onSwitchAction = [this] { Report("switch"); };
        services_.Clear();  // what the start did is not a tick's
        interval_ = form_.Timer1->Interval();
    }

    // Runs the clock on to the next tick of Timer1; false when it never ticks.
    // A press acted on at once starts the interval again, so the tick may
    // come later than the one that was due.
    bool NextTick() {
        if (form_.Timer1->Interval() <= 0 || !form_.Timer1->Enabled()) return false;
        const std::int64_t before = ticks_;
        while (ticks_ == before && !Ended()) {
            const std::optional<std::int64_t> due = backend_.NextDue(*form_.Timer1);
            if (!due) return false;
            backend_.AdvanceTo(*due);
        }
        return ticks_ > before;
    }
    void ShowTime() { showTime_ = true; }
    bool NoJoystick() const { return noJoystick_; }
    FakeServices& Services() { return services_; }
    ui::HeadlessBackend& Backend() { return backend_; }
    bool Ended() const { return app_.Terminated(); }

    // Switch 0 (the first) or 1 (the second) goes down or up. A pattern holds
    // a switch on its joystick button when it has one; timed taps use its key
    // or mouse button first, as the system reports those at their exact
    // times. A second switch the settings do not name is the simulation's own.
    void SetSwitch(int which, bool down, bool joystickFirst) {
        const bool first = which == 0;
        const std::int32_t button = first ? form_.settings.SwitchButton : form_.settings.ScanMethod == StepScan ? form_.settings.Switch2Button : 0;
        const std::int32_t key = first ? form_.settings.SwitchKey : form_.settings.Switch2Key;
        const std::int32_t mouse = first ? form_.settings.SwitchMouse : form_.settings.Switch2Mouse;
        if (switchDown_[which] == down) return;
        switchDown_[which] = down;
        // Asked for a switch, the user presses Space.
        if (first && services_.PressWhileLearning({SwitchSource::kKey, 0x20}, down)) return;
        if (button != 0 && !noJoystick_ && (joystickFirst || (key == 0 && mouse == 0))) {
            const std::uint32_t bit = std::uint32_t{1} << (button - 1);
            std::uint32_t& buttons = services_.joystick.buttons;
            buttons = down ? (buttons | bit) : (buttons & ~bit);
            return;
        }
        if (key != 0 && services_.PressSource({SwitchSource::kKey, static_cast<std::uint8_t>(key)}, down)) return;
        if (mouse != 0 && services_.PressSource({SwitchSource::kMouseButton, static_cast<std::uint8_t>(mouse)}, down))
            return;
        if (!first) form_.SetSimulatedSecondSwitch(down);
    }

private:
    void Report(const char* cause) {
        const bool atOnce = form_.settings.PressAtOnce;
        Json line;
        line["tick"] = ticks_;
        if (showTime_ || atOnce) line["ms"] = backend_.Now();
        if (atOnce) line["cause"] = cause;
        line["mode"] = ModeName(form_.scan.scanner.ScanMode);
        UTabSheet* sheet = form_.ActiveSheet();
        line["page"] = nullptr;
        if (sheet) line["page"] = form_.PageControl1->IndexOf(sheet);
        Json highlighted = Json::array();
        if (sheet) {
            std::int64_t index = 0;
            for (const ui::Control* control : sheet->Controls()) {
                if (dynamic_cast<const ULabel*>(control) && control->GetColor() == sheet->HiColor) highlighted.push_back(index);
                ++index;
            }
        }
        line["highlighted"] = std::move(highlighted);
        line["bar"] = form_.ProgressBar1->Position();
        line["joystick"] = form_.JoystickLabel ? Cp932ToUtf8(form_.JoystickLabel->Caption()) : "";
        line["locks"] = form_.firing.LockFlags;
        line["touch"] = form_.settings.TouchOn;
        Json events = Json::array();
        if (!learnShown_) {
            learnShown_ = true;
            events.push_back("learn switch");
        }
        // The switch learned replaces the hooks' own record of it.
        const bool learned = form_.LearnedSwitch && !learnedShown_;
        for (const std::string& action : services_.Actions())
            if (action.rfind("closehandle ", 0) != 0 && action.rfind("bell ", 0) != 0 &&
                action.rfind("speech ", 0) != 0 &&
                !(learned && action.rfind("watchkey ", 0) == 0))
                events.push_back(EventText(action));
        if (learned) {
            learnedShown_ = true;
            const SwitchSource& source = *form_.LearnedSwitch;
            static const char kHex[] = "0123456789ABCDEF";
            events.push_back(source.kind == SwitchSource::kKey
                                 ? std::string("switch key 0x") + kHex[source.code >> 4] + kHex[source.code & 15]
                                 : "switch mouse " + std::to_string(source.code));
        }
        // What the scanner's own commands changed.
        if (const std::int32_t interval = form_.Timer1->Interval(); interval != interval_) {
            interval_ = interval;
            events.push_back("timer " + std::to_string(interval));
        }
        if (form_.scan.scanner.Paused != paused_) {
            paused_ = form_.scan.scanner.Paused;
            events.push_back(paused_ ? "pause" : "resume");
        }
        if (form_.scan.scanner.Ringing != ringing_) {
            ringing_ = form_.scan.scanner.Ringing;
            events.push_back(ringing_ ? "bell on" : "bell off");
        }
        // What a say label put in the strip above the sheets.
        if (form_.ShownCount() != shown_) {
            shown_ = form_.ShownCount();
            events.push_back("show " + Cp932ToUtf8(form_.ShownText()));
        }
        if (form_.MessageInUse() && form_.MessageText() != message_) {
            message_ = form_.MessageText();
            events.push_back("message " + EncodeUtf8(message_));
        }
        // A prediction slot's caption, when it changes ("" when it goes blank).
        if (form_.PredictionInUse()) {
            const std::vector<std::u32string>& now = form_.PredictionCaptions();
            for (std::size_t i = 0; i < std::max(now.size(), predictions_.size()); ++i) {
                const std::u32string word = i < now.size() ? now[i] : U"";
                if (word != (i < predictions_.size() ? predictions_[i] : U""))
                    events.push_back("predict " + std::to_string(i + 1) + " " + EncodeUtf8(word));
            }
            predictions_ = now;
        }
        // Asked to quit: the next press closes the panel.
        for (; quitQuestions_ < form_.QuitQuestions(); ++quitQuestions_) events.push_back("confirm quit");
        for (; errorsSeen_ < backend_.errorsShown.size(); ++errorsSeen_)
            events.push_back("error " + Cp932ToUtf8(backend_.errorsShown[errorsSeen_]));
        if (app_.Terminated()) events.push_back("quit");
        line["events"] = std::move(events);
        out_ << JsonLine(line);
        TakeActions();
    }

    // What the services recorded since last asked goes to the watch, with
    // the IME as it is now.
    void TakeActions() {
        if (watch_) {
            watch_->Actions(services_.Actions());
            watch_->ImeIs(form_.firing.ime.IsOn());
        }
        services_.Clear();
    }

    HeadlessProgram program_;
    FakeServices& services_ = program_.services;
    ui::HeadlessBackend& backend_ = program_.backend;
    ui::Application& app_ = program_.app;
    TForm1& form_ = program_.form;
    std::ostream& out_;
    std::int64_t ticks_ = 0;
    std::size_t errorsSeen_ = 0;
    bool showTime_ = false;
    bool switchDown_[2] = {false, false};
    const bool noJoystick_;
    bool learnShown_ = true;     // "learn switch" reported, or never to be
    bool learnedShown_ = false;  // the switch learned reported
    std::int32_t interval_ = 0;  // Timer1's, as the last report had it
    bool paused_ = false, ringing_ = false;
    std::int32_t quitQuestions_ = 0;  // as the last report had them
    std::u32string message_;  // as last reported
    std::int64_t shown_ = 0;  // texts the strip had shown at the last report
    std::vector<std::u32string> predictions_;  // the slots' words as last reported
    SimulationWatch* watch_ = nullptr;
};

}  // namespace

namespace {

int RunPattern(const std::string& appDir, const std::string& pattern, std::ostream& out,
               const std::optional<PredictionStart>& start, SimulationWatch* watch = nullptr,
               const SimulateOptions& options = {}) {
    Simulation simulation(appDir, out, options);
    if (start) simulation.StartPrediction(*start);
    if (watch) simulation.Watch(*watch);
    for (std::size_t tick = 0; tick < pattern.size() && !simulation.Ended(); ++tick) {
        const char c = pattern[tick];
        simulation.Services().joystickResult = c == '-' || options.noJoystick ? kJoystickNotAnswering : 0;
        // The switches hold their state for the whole interval up to the tick.
        simulation.SetSwitch(0, c == '1' || c == '3', true);
        simulation.SetSwitch(1, c == '2' || c == '3', true);
        if (!simulation.NextTick()) break;
    }
    return 0;
}

}  // namespace

int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out) {
    return RunPattern(appDir, pattern, out, std::nullopt);
}

int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out,
             const SimulateOptions& options) {
    return RunPattern(appDir, pattern, out, std::nullopt, nullptr, options);
}

int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out, const PredictionStart& start) {
    return RunPattern(appDir, pattern, out, start);
}

void SimulateWatched(const std::string& appDir, const std::string& pattern, const PredictionStart& start,
                     SimulationWatch& watch) {
    std::ostream nowhere(nullptr);  // the report is not wanted
    RunPattern(appDir, pattern, nowhere, start, &watch);
}

int SimulateTaps(const std::string& appDir, const std::vector<Tap>& taps, std::int64_t untilMs, std::ostream& out) {
    return SimulateTaps(appDir, taps, {}, untilMs, out);
}

int SimulateTaps(const std::string& appDir, const std::vector<Tap>& taps, const std::vector<Tap>& taps2,
                 std::int64_t untilMs, std::ostream& out, const SimulateOptions& options) {
    Simulation simulation(appDir, out, options);
    simulation.ShowTime();
    simulation.Services().joystickResult = options.noJoystick ? kJoystickNotAnswering : 0;
    struct Edge {
        std::int64_t time;
        int which;
        bool down;
    };
    std::vector<Edge> edges;
    for (int which : {0, 1}) {
        for (const auto& [down, up] : which == 0 ? taps : taps2) {
            edges.push_back({down, which, true});
            edges.push_back({up, which, false});
        }
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.time < b.time; });
    for (const Edge& edge : edges) {
        if (edge.time > untilMs || simulation.Ended()) break;
        simulation.Backend().AdvanceTo(edge.time);
        simulation.SetSwitch(edge.which, edge.down, false);
    }
    if (!simulation.Ended()) simulation.Backend().AdvanceTo(untilMs);
    return 0;
}

bool ParseTaps(const std::string& text, std::vector<Tap>& taps) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string tap = text.substr(at, end - at);
        const auto dash = tap.find('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 == tap.size() ||
            tap.find_first_not_of("0123456789-") != std::string::npos)
            return false;
        const std::int64_t down = std::stoll(tap.substr(0, dash)), up = std::stoll(tap.substr(dash + 1));
        if (up <= down) return false;
        taps.emplace_back(down, up);
        at = end + 1;
    }
    return !taps.empty();
}

}  // namespace scankeys::tool
