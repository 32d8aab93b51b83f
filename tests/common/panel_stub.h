#pragma once
// A panel for a label fired on its own, outside any window: it does nothing
// the label's command asks of it.

#include <optional>
#include <string>

#include "panel/panel_commands.h"

namespace scankeys::testing {

class PanelStub final : public PanelCommands {
public:
    explicit PanelStub(Services& services) : services_(services) {}
    Services& Desktop() override { return services_; }
    void Fire(ULabel&) override {}
    void LoadSheetFile(const std::string&) override {}
    std::optional<std::string> ChooseFile(FileChoice) override { return std::nullopt; }
    void Quit() override {}
    void CloseForeground() override {}
    void ChangePace(PaceChange) override {}
    void ToggleKeyTouch() override {}
    void SayText(const std::string&) override {}
    void SayMessage() override {}
    void ClearMessage() override {}

private:
    Services& services_;
};

}  // namespace scankeys::testing
