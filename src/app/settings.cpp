// The settings file: read once at start-up (panel/settings.h), five keys
// written back at close.

#include "app/main_window.h"
#include "base/ini_file.h"
#include "base/messages.h"

namespace scankeys {

void TForm1::ReadSettings() {
    // What was read before an error stays read, as the keys read before it.
    const auto take = [this] {
        // Zoomed first: the window takes its size once, at the zoom.
        SetZoom(settings.Zoom);
        SetBounds(settings.Left, settings.Top, settings.Width, settings.Height);
        scan.scanner.settings = ScanSettingsOf(settings);
        scan.scanner.DwellCount = settings.Wait;
        Timer1->SetInterval(settings.Timer);
        prediction.SetLearning(settings.Learn);
    };
    try {
        // One read of the file serves every key.
        ReadPanelSettings(IniDocument::Load(SettingsPath), settings, SettingNotes, SimulatedSecondSwitch);
    } catch (...) {
        take();
        throw;
    }
    take();
}

void TForm1::ApplyStartAtLogon() {
    if (settings.StartAtLogon < 0) return;  // no key: the entry is the user's business
    if (!services.SetStartAtLogon(settings.StartAtLogon == 1, exePath))
        SetCaption(Caption() + SJIS_TEXT(" (自動起動を設定できません)"));
}

void TForm1::WriteSettings() {
    // One replacement of the file: a refused close leaves it as it was. A
    // pace the user changed from the panel is kept too.
    IniValues values = {{"Top", std::to_string(Top())},
                        {"Left", std::to_string(Left())},
                        {"Width", std::to_string(Width())},
                        {"Height", std::to_string(Height() - MessageLineHeight - ShownStripHeight)},
                        {"TouchOn", settings.TouchOn ? "1" : "0"}};
    if (TimerChanged) values.emplace_back("Timer", std::to_string(Timer1->Interval()));
    WriteIniValues(SettingsPath, "global", values);
}

}  // namespace scankeys
