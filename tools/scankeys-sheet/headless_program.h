#pragma once
// The program as the sheet tool runs it: recording services, the headless
// backend, the application and the main window of an application folder,
// laid out with nothing read yet.

#include <stdexcept>
#include <string>

#include "app/main_window.h"
#include "base/text.h"
#include "platform/fake/fake_services.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::tool {

// The program stopped at start-up with an error in the error display: it
// loads no more sheets and never scans. what(): the message as shown (UTF-8).
struct StartFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct HeadlessProgram {
    // appDir: Shift_JIS, with its separator.
    explicit HeadlessProgram(const std::string& appDir)
        : app(backend, "scankeys"), form(nullptr, services, appDir + "scankeys.exe", TForm1::Creation::kLayoutOnly) {}

    // Starts as the program does (settings, start-up sheets, switches), with a
    // second switch of the simulation's own where the settings name none, so
    // that step scanning never lacks one. Raises StartFailed where the
    // program's start stops at an error (the settings): nothing after it
    // would be the panel. A start-up sheet's error only refuses that sheet;
    // its box is shown once scanning runs (StartedWithErrors).
    void Start() {
        form.SimulatedSecondSwitch = true;
        form.WriteLearnedSwitch = false;  // the settings file is the user's
        form.RunFormCreate();
        if (!form.Timer1->Enabled() && !backend.errorsShown.empty())
            throw StartFailed(Cp932ToUtf8(backend.errorsShown.front()));
    }
    // The panel scans, but shows an error box first, which the first press
    // answers.
    bool StartedWithErrors() const { return form.Timer1->Enabled() && !backend.errorsShown.empty(); }

    FakeServices services;
    ui::HeadlessBackend backend;
    ui::Application app;
    TForm1 form;
};

}  // namespace scankeys::tool
