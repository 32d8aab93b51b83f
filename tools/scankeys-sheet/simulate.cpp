#include "simulate.h"

#include <algorithm>
#include <ostream>

#include "app/main_window.h"
#include "json.h"
#include "labels/ulabel.h"
#include "platform/fake/fake_services.h"
#include "base/text.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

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
    if (startsWith("sendmessage ")) {
        const std::string window = action.substr(12, 10);
        if (action.find(" 0xF060 ") != std::string::npos) return "foreground close " + window;
        if (action.find(" 0xF020 ") != std::string::npos) return "minimize " + window;
        if (action.find(" 0xF120 ") != std::string::npos) return "restore " + window;
    }
    return action;
}

// The program, headless, with a report line after every tick of Timer1.
class Simulation {
public:
    Simulation(const std::string& appDir, std::ostream& out)
        : app_(backend_, "scankeys"), form_(nullptr, services_, appDir + "scankeys.exe"), out_(out) {
        app_.SetMainForm(&form_);
        // The settings file is the user's: a simulation never closes the window.
        form_.onClose = [this] { app_.Terminate(); };
        form_.Clock = [this] { return backend_.Now(); };
        form_.Timer1->onTimer = [this] {
            form_.Timer1Timer();
            Report();
        };
        services_.Clear();  // what the start did is not a tick's
    }

    // Runs the clock on to the next tick of Timer1; false when it never ticks.
    bool NextTick() {
        const int interval = form_.Timer1->Interval();
        if (interval <= 0 || !form_.Timer1->Enabled()) return false;
        const std::int64_t before = ticks_;
        backend_.AdvanceTo(backend_.Now() + interval);
        return ticks_ > before;
    }
    void ShowTime() { showTime_ = true; }
    FakeServices& Services() { return services_; }
    ui::HeadlessBackend& Backend() { return backend_; }
    bool Ended() const { return app_.Terminated(); }
    bool KeyIsTheSwitch() const { return form_.SwitchKey != 0; }

private:
    void Report() {
        Json j;
        j.BeginObject();
        j.Key("tick").Value(++ticks_);
        if (showTime_) j.Key("ms").Value(backend_.Now());
        j.Key("mode").Value(ModeName(form_.ScanMode));
        UTabSheet* sheet = form_.ActiveSheet();
        j.Key("page");
        if (sheet) {
            j.Value(std::int64_t{form_.PageControl1->IndexOf(sheet)});
        } else {
            j.Null();
        }
        j.Key("highlighted").BeginArray();
        if (sheet) {
            std::int64_t index = 0;
            for (const ui::Control* control : sheet->Controls()) {
                if (dynamic_cast<const ULabel*>(control) && control->GetColor() == sheet->HiColor) j.Value(index);
                ++index;
            }
        }
        j.EndArray();
        j.Key("bar").Value(std::int64_t{form_.ProgressBar1->Position()});
        j.Key("joystick").Value(form_.JoystickLabel ? Cp932ToUtf8(form_.JoystickLabel->Caption()) : "");
        j.Key("locks").Value(std::int64_t{form_.LockFlags});
        j.Key("touch").Value(form_.TouchOn);
        j.Key("events").BeginArray();
        for (const std::string& action : services_.Actions())
            if (action.rfind("closehandle ", 0) != 0) j.Value(EventText(action));
        for (; errorsSeen_ < backend_.errorsShown.size(); ++errorsSeen_)
            j.Value("error " + Cp932ToUtf8(backend_.errorsShown[errorsSeen_]));
        if (app_.Terminated()) j.Value("quit");
        j.EndArray();
        j.EndObject();
        out_ << j.Text() << "\n";
        services_.Clear();
    }

    FakeServices services_;
    ui::HeadlessBackend backend_;
    ui::Application app_;
    TForm1 form_;
    std::ostream& out_;
    std::int64_t ticks_ = 0;
    std::size_t errorsSeen_ = 0;
    bool showTime_ = false;
};

}  // namespace

int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out) {
    Simulation simulation(appDir, out);
    for (std::size_t tick = 0; tick < pattern.size() && !simulation.Ended(); ++tick) {
        FakeServices& services = simulation.Services();
        services.joystickResult = pattern[tick] == '-' ? kJoystickNotAnswering : 0;
        services.joystick.buttons = pattern[tick] == '1' ? 1 : 0;
        // The switch holds its state for the whole interval up to the tick.
        if (!simulation.NextTick()) break;
    }
    return 0;
}

int SimulateTaps(const std::string& appDir, const std::vector<Tap>& taps, std::int64_t untilMs, std::ostream& out) {
    Simulation simulation(appDir, out);
    simulation.ShowTime();
    FakeServices& services = simulation.Services();
    services.joystickResult = 0;
    std::vector<std::pair<std::int64_t, bool>> edges;
    for (const auto& [down, up] : taps) {
        edges.emplace_back(down, true);
        edges.emplace_back(up, false);
    }
    std::stable_sort(edges.begin(), edges.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (const auto& [time, down] : edges) {
        if (time > untilMs || simulation.Ended()) break;
        simulation.Backend().AdvanceTo(time);
        if (simulation.KeyIsTheSwitch()) {
            services.PressSwitchKey(down);
        } else {
            services.joystick.buttons = down ? 1 : 0;
        }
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
