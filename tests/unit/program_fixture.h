#pragma once
// The whole program, headless: an application folder of the test's own, the
// recording services and the headless widget backend.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "labels/ulabel.h"
#include "platform/fake/fake_services.h"
#include "base/text.h"
#include "sheets/utabsheet.h"
#include "temp_dir.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::testing {

class ProgramFixture : public ::testing::Test {
protected:
    // A label data file; texts in UTF-8, written as Shift_JIS with CRLF.
    void WriteSheet(const std::string& file, const std::string& id, const std::vector<std::string>& records,
                    const std::string& extraDef = "") {
        std::string text = "[def]\r\nID=" + id + "\r\nCaption=" + id + "\r\nlabel_num=" +
                           std::to_string(records.size()) + "\r\n" + extraDef + "[labels]\r\n";
        for (std::size_t i = 0; i < records.size(); ++i)
            text += "label" + std::to_string(i) + "=" + records[i] + "\r\n";
        dir.Write(file, Utf8ToCp932(text));
    }
    // The settings file naming the start-up sheets.
    void WriteSettings(const std::vector<std::string>& sheets, const std::string& global = "") {
        std::string text = "[global]\r\nSheets=" + std::to_string(sheets.size()) + "\r\n" + global + "[Sheet]\r\n";
        for (std::size_t i = 0; i < sheets.size(); ++i)
            text += "DefFile" + std::to_string(i) + "=" + sheets[i] + "\r\n";
        dir.Write("scankeys.ini", Utf8ToCp932(text));
    }
    TForm1& Start() {
        form = std::make_unique<TForm1>(nullptr, services, dir.File("scankeys.exe"));
        app.SetMainForm(form.get());
        return *form;
    }
    UTabSheet* Page(int index) const { return dynamic_cast<UTabSheet*>(form->PageControl1->Page(index)); }
    UTabSheet* Active() const { return form->ActiveSheet(); }
    std::vector<std::string> PageNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < form->PageControl1->PageCount(); ++i) names.push_back(Page(i)->Name());
        return names;
    }
    // The captions of the active sheet's highlighted labels, in scan order.
    std::vector<std::string> Highlighted() const {
        std::vector<std::string> names;
        for (const auto& [group, labels] : Active()->GroupMap)
            for (const ULabel* label : labels)
                if (label->GetColor() == Active()->HiColor) names.push_back(label->Caption());
        return names;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& e : backend.errorsShown) errors.push_back(Cp932ToUtf8(e));
        return errors;
    }
    // One tick with the switch down (1), up (0) or the joystick silent (-1).
    void Tick(int switchState) {
        services.joystickResult = switchState < 0 ? 165 : 0;
        services.joystick.buttons = switchState > 0 ? 1 : 0;
        backend.FireTimers();
    }
    void Ticks(const std::string& pattern) {
        for (char c : pattern) Tick(c == '1' ? 1 : c == '0' ? 0 : -1);
    }

    // A new application object, as a new start of the program has.
    void NewApplication() {
        form.reset();
        application_.emplace(backend, "scankeys");
    }

    TempDir dir;
    FakeServices services;
    ui::HeadlessBackend backend;

private:
    std::optional<ui::Application> application_{std::in_place, backend, "scankeys"};

protected:
    ui::Application& app = *application_;  // the storage stays where it is
    std::unique_ptr<TForm1> form;
};

}  // namespace scankeys::testing
