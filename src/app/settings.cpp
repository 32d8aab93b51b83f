// The settings file: read once at start-up, five keys written back at close.
#include <algorithm>
#include <string>

#include "app/main_window.h"
#include "base/ini_file.h"
#include "base/integer_syntax.h"

namespace scankeys {

namespace {

constexpr const char* kGlobal = "global";

// The settings of the switch methods: a value that is not a number or lies
// outside [min, max] reads as the default and leaves a note saying so.
class CheckedReader {
public:
    CheckedReader(const IniDocument& ini, std::vector<SettingNote>& notes) : ini_(ini), notes_(notes) {}

    std::int32_t Read(const char* key, std::int32_t def, std::int32_t min, std::int32_t max) {
        const std::optional<std::string> text = ini_.Find(kGlobal, key);
        if (!text) return def;
        const std::optional<std::int32_t> value = TryParseInteger(*text);
        if (!value) {
            notes_.push_back({key, *text, def, SettingNote::kNotANumber});
            return def;
        }
        if (*value < min || *value > max) {
            notes_.push_back({key, *text, def, SettingNote::kOutOfRange, min, max});
            return def;
        }
        return *value;
    }
    // Takes the setting as 0 (no such switch, or automatic scanning) for why.
    void Refuse(const char* key, std::int32_t& value, SettingNote::Why why) {
        notes_.push_back({key, ini_.Find(kGlobal, key).value_or(""), 0, why});
        value = 0;
    }

private:
    const IniDocument& ini_;
    std::vector<SettingNote>& notes_;
};

}  // namespace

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

    // The switch methods; never written back, and each default is the
    // panel as it was without them.
    SettingNotes.clear();
    CheckedReader checked(ini, SettingNotes);
    ScanMethod = checked.Read("ScanMethod", AutomaticScan, AutomaticScan, HoldToScan);
    PressAtOnce = checked.Read("PressAtOnce", 0, 0, 1) == 1;
    FirstWait = checked.Read("FirstWait", 0, 0, 100);
    ScanLoops = checked.Read("ScanLoops", 0, 0, 100);
    RepeatFire = checked.Read("RepeatFire", 1, 0, 1) == 1;
    IgnoreRepeat = checked.Read("IgnoreRepeat", 0, 0, 10000);
    SwitchJoystick = checked.Read("SwitchJoystick", 0, 0, 15);
    SwitchButton = checked.Read("SwitchButton", 1, 1, 32);
    SwitchMouse = checked.Read("SwitchMouse", 0, 0, 5);
    Switch2Button = checked.Read("Switch2Button", 0, 0, 32);
    Switch2Key = checked.Read("Switch2Key", 0, 0, 255);
    Switch2Mouse = checked.Read("Switch2Mouse", 0, 0, 5);
    if (Switch2Button != 0 && Switch2Button == SwitchButton)
        checked.Refuse("Switch2Button", Switch2Button, SettingNote::kSameAsFirstSwitch);
    if (Switch2Key != 0 && Switch2Key == SwitchKey)
        checked.Refuse("Switch2Key", Switch2Key, SettingNote::kSameAsFirstSwitch);
    if (Switch2Mouse != 0 && Switch2Mouse == SwitchMouse)
        checked.Refuse("Switch2Mouse", Switch2Mouse, SettingNote::kSameAsFirstSwitch);
    // Step scanning without a second switch could never choose anything.
    if (ScanMethod == StepScan && Switch2Button == 0 && Switch2Key == 0 && Switch2Mouse == 0 &&
        !SimulatedSecondSwitch) {
        checked.Refuse("ScanMethod", ScanMethod, SettingNote::kNoSecondSwitch);
    }
    Speech = checked.Read("Speech", 0, 0, 1) == 1;
    SpeechRate = checked.Read("SpeechRate", 0, -10, 10);
    SpeechVolume = checked.Read("SpeechVolume", 100, 0, 100);
    SpeechVoice = ini.ReadString(kGlobal, "SpeechVoice", "");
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
