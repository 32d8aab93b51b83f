// The settings file: read once at start-up, five keys written back at close.
#include <algorithm>
#include <string>

#include "base/ini_file.h"
#include "app/main_window.h"

namespace scankeys {

namespace {
constexpr const char* kGlobal = "global";
}

void TForm1::ReadSettings() {
    // One read of the file serves all twelve keys.
    const IniDocument ini = IniDocument::Load(SettingsPath);
    const int top = ini.ReadInteger(kGlobal, "Top", 650);
    const int left = ini.ReadInteger(kGlobal, "Left", 20);
    const int width = ini.ReadInteger(kGlobal, "Width", 517);
    const int height = ini.ReadInteger(kGlobal, "Height", 325);
    SetBounds(left, top, width, height);
    SheetCount = ini.ReadInteger(kGlobal, "Sheets", 1);
    NormalColor = static_cast<ui::Color>(ini.ReadInteger(kGlobal, "NormalColor", 0xFFFFFF));
    LockedColor = static_cast<ui::Color>(ini.ReadInteger(kGlobal, "LockedColor", 0x00FFFF));
    // A dwell of 0 or less ticks would never time out and would divide the
    // progress by zero: it is taken as 1, the shortest dwell there is.
    Wait = std::max(1, ini.ReadInteger(kGlobal, "Wait", 5));
    DwellCount = Wait;
    Timer1->SetInterval(ini.ReadInteger(kGlobal, "Timer", 1000));
    TouchOn = ini.ReadBool(kGlobal, "TouchOn", false);
    Frequency = ini.ReadInteger(kGlobal, "Frequency", 880);
    Duration = ini.ReadInteger(kGlobal, "Duration", 20);
    // Beyond the joystick poll; never written back.
    SwitchKey = ini.ReadInteger(kGlobal, "SwitchKey", 0) & 0xFF;
    LatchPress = ini.ReadBool(kGlobal, "LatchPress", false);
    AcceptTime = ini.ReadInteger(kGlobal, "AcceptTime", 0);
}

void TForm1::WriteSettings() {
    // One replacement of the file: a refused close leaves it as it was.
    WriteIniValues(SettingsPath, kGlobal,
                   {{"Top", std::to_string(Top())},
                    {"Left", std::to_string(Left())},
                    {"Width", std::to_string(Width())},
                    {"Height", std::to_string(Height())},
                    {"TouchOn", TouchOn ? "1" : "0"}});
}

}  // namespace scankeys
