#pragma once
// The program as the sheet tool runs it: recording services, the headless
// backend, the application and the main window of an application folder,
// laid out with nothing read yet.

#include <string>

#include "app/main_window.h"
#include "platform/fake/fake_services.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::tool {

struct HeadlessProgram {
    // appDir: Shift_JIS, with its separator.
    explicit HeadlessProgram(const std::string& appDir)
        : app(backend, "scankeys"), form(nullptr, services, appDir + "scankeys.exe", TForm1::Creation::kLayoutOnly) {}

    // Starts as the program does (settings, start-up sheets, switches), with a
    // second switch of the simulation's own where the settings name none, so
    // that step scanning never lacks one.
    void Start() {
        form.SimulatedSecondSwitch = true;
        form.RunFormCreate();
    }

    FakeServices services;
    ui::HeadlessBackend backend;
    ui::Application app;
    TForm1 form;
};

}  // namespace scankeys::tool
