#pragma once
// A panel for a label fired on its own: it notes what the label's command
// asked of it, in order, and does nothing.

#include <string>
#include <vector>

#include "panel/panel_commands.h"
#include "platform/fake/fake_services.h"

namespace scankeys::testing {

class PanelStub final : public PanelCommands {
public:
    explicit PanelStub(Services& services) : services_(services) {}
    Services& Desktop() override { return services_; }
    void Fire(ULabel&) override { asked.push_back("fire"); }
    void LoadSheetFile(const std::string& path) override { asked.push_back("load " + path); }
    std::optional<std::string> ChooseFile(FileChoice) override {
        asked.push_back("choose");
        return std::nullopt;
    }
    void Quit() override { asked.push_back("quit"); }
    void ChangePace(PaceChange change) override { asked.push_back(change == PaceChange::kFaster ? "faster" : "slower"); }
    void ToggleKeyTouch() override { asked.push_back("touch"); }
    void SayText(const std::string& text) override { asked.push_back("say " + text); }
    void SayMessage() override { asked.push_back("say message"); }
    void ClearMessage() override { asked.push_back("clear message"); }

    std::vector<std::string> asked;

private:
    Services& services_;
};

}  // namespace scankeys::testing
