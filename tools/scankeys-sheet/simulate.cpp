#include "simulate.h"

#include <ostream>

#include "app/main_window.h"
#include "json.h"
#include "labels/ulabel.h"
#include "platform/fake/fake_services.h"
#include "platform/text.h"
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

}  // namespace

int Simulate(const std::string& appDir, const std::string& pattern, std::ostream& out) {
    FakeServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    TForm1 form(nullptr, services, appDir + "scankeys.exe");
    app.SetMainForm(&form);
    // The settings file is the user's: a simulation never closes the window.
    form.onClose = [&app] { app.Terminate(); };

    std::size_t errorsSeen = 0;
    for (std::size_t tick = 0; tick < pattern.size() && !app.Terminated(); ++tick) {
        const char c = pattern[tick];
        services.joystickResult = c == '-' ? kJoystickNotAnswering : 0;
        services.joystick.buttons = c == '1' ? 1 : 0;
        services.Clear();
        backend.FireTimers();

        Json j;
        j.BeginObject();
        j.Key("tick").Value(static_cast<std::int64_t>(tick + 1));
        j.Key("mode").Value(ModeName(form.ScanMode));
        UTabSheet* sheet = form.ActiveSheet();
        j.Key("page");
        if (sheet) {
            j.Value(std::int64_t{form.PageControl1->IndexOf(sheet)});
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
        j.Key("bar").Value(std::int64_t{form.ProgressBar1->Position()});
        j.Key("joystick").Value(form.JoystickLabel ? Cp932ToUtf8(form.JoystickLabel->Caption()) : "");
        j.Key("locks").Value(std::int64_t{form.LockFlags});
        j.Key("touch").Value(form.TouchOn);
        j.Key("events").BeginArray();
        for (const std::string& action : services.Actions())
            if (action.rfind("closehandle ", 0) != 0) j.Value(EventText(action));
        for (; errorsSeen < backend.errorsShown.size(); ++errorsSeen)
            j.Value("error " + Cp932ToUtf8(backend.errorsShown[errorsSeen]));
        if (app.Terminated()) j.Value("quit");
        j.EndArray();
        j.EndObject();
        out << j.Text() << "\n";
    }
    return 0;
}

}  // namespace scankeys::tool
