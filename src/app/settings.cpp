// The settings file: read once at start-up, five keys written back at close.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/main_window.h"
#include "base/ini_file.h"
#include "base/integer_syntax.h"

namespace scankeys {

namespace {

constexpr const char* kGlobal = "global";

// Every key of section "global" is read here: a value that is not a number
// or lies outside [min, max] reads as the key's default and leaves a note
// saying so, for scankeys-sheet check.
class SettingsReader {
public:
    SettingsReader(const IniDocument& ini, std::vector<SettingNote>& notes) : ini_(ini), notes_(notes) {}

    // Without a range every 32-bit value is taken as written.
    std::int32_t Read(const char* key, std::int32_t def, std::int32_t min = INT32_MIN, std::int32_t max = INT32_MAX) {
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
    // A number that switches something on when it is not 0.
    bool ReadFlag(const char* key, bool def) { return Read(key, def ? 1 : 0) != 0; }
    // Text is taken as written.
    std::string ReadText(const char* key, const std::string& def) { return ini_.ReadString(kGlobal, key, def); }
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
    // One read of the file serves every key.
    const IniDocument ini = IniDocument::Load(SettingsPath);
    SettingNotes.clear();
    SettingsReader settings(ini, SettingNotes);
    const int top = settings.Read("Top", 650);
    const int left = settings.Read("Left", 20);
    const int width = settings.Read("Width", 517);
    const int height = settings.Read("Height", 325);
    SetBounds(left, top, width, height);
    SheetCount = settings.Read("Sheets", 1);
    NormalColor = static_cast<ui::Color>(settings.Read("NormalColor", 0xFFFFFF));
    LockedColor = static_cast<ui::Color>(settings.Read("LockedColor", 0x00FFFF));
    // A dwell of 0 or less ticks would never time out and would divide the
    // progress by zero: it is taken as 1, the shortest dwell there is.
    Wait = std::max(1, settings.Read("Wait", 5));
    DwellCount = Wait;
    Timer1->SetInterval(settings.Read("Timer", 1000));
    TouchOn = settings.ReadFlag("TouchOn", false);
    Learn = settings.ReadFlag("Learn", true);
    Frequency = settings.Read("Frequency", 880);
    Duration = settings.Read("Duration", 20);
    // Beyond the joystick poll; never written back.
    SwitchKey = settings.Read("SwitchKey", 0, 0, 255);
    LatchPress = settings.ReadFlag("LatchPress", false);
    AcceptTime = settings.Read("AcceptTime", 0);

    // The switch methods; never written back, and each default is the
    // panel as it was without them.
    ScanMethod = settings.Read("ScanMethod", AutomaticScan, AutomaticScan, HoldToScan);
    PressAtOnce = settings.Read("PressAtOnce", 0, 0, 1) == 1;
    FirstWait = settings.Read("FirstWait", 0, 0, 100);
    ScanLoops = settings.Read("ScanLoops", 0, 0, 100);
    RepeatFire = settings.Read("RepeatFire", 1, 0, 1) == 1;
    FireOnChoose = settings.Read("FireOnChoose", 0, 0, 1) == 1;
    ResumeAt = settings.Read("ResumeAt", ResumeAtNextGroup, ResumeAtNextGroup, ResumeAtSameGroup);
    FirstItemWait = settings.Read("FirstItemWait", 0, 0, 100);
    TimerStep = settings.Read("TimerStep", 100, 1, 10000);
    BellFrequency = settings.Read("BellFrequency", 0, 0, 32767);
    BellInterval = settings.Read("BellInterval", 1000, 100, 60000);
    IgnoreRepeat = settings.Read("IgnoreRepeat", 0, 0, 10000);
    CancelHold = settings.Read("CancelHold", 2000, 0, 60000);
    SwitchJoystick = settings.Read("SwitchJoystick", 0, 0, 15);
    SwitchButton = settings.Read("SwitchButton", 1, 1, 32);
    SwitchMouse = settings.Read("SwitchMouse", 0, 0, 5);
    Switch2Button = settings.Read("Switch2Button", 0, 0, 32);
    Switch2Key = settings.Read("Switch2Key", 0, 0, 255);
    Switch2Mouse = settings.Read("Switch2Mouse", 0, 0, 5);
    if (Switch2Button != 0 && Switch2Button == SwitchButton)
        settings.Refuse("Switch2Button", Switch2Button, SettingNote::kSameAsFirstSwitch);
    if (Switch2Key != 0 && Switch2Key == SwitchKey)
        settings.Refuse("Switch2Key", Switch2Key, SettingNote::kSameAsFirstSwitch);
    if (Switch2Mouse != 0 && Switch2Mouse == SwitchMouse)
        settings.Refuse("Switch2Mouse", Switch2Mouse, SettingNote::kSameAsFirstSwitch);
    // Step scanning without a second switch could never choose anything.
    if (ScanMethod == StepScan && Switch2Button == 0 && Switch2Key == 0 && Switch2Mouse == 0 &&
        !SimulatedSecondSwitch) {
        settings.Refuse("ScanMethod", ScanMethod, SettingNote::kNoSecondSwitch);
    }
    Speech = settings.Read("Speech", 0, 0, 1) == 1;
    SpeechRate = settings.Read("SpeechRate", 0, -10, 10);
    SpeechVolume = settings.Read("SpeechVolume", 100, 0, 100);
    SpeechVoice = settings.ReadText("SpeechVoice", "");
}

void TForm1::WriteSettings() {
    // One replacement of the file: a refused close leaves it as it was. A
    // pace the user changed from the panel is kept too.
    IniValues values = {{"Top", std::to_string(Top())},
                        {"Left", std::to_string(Left())},
                        {"Width", std::to_string(Width())},
                        {"Height", std::to_string(Height() - MessageLineHeight)},
                        {"TouchOn", TouchOn ? "1" : "0"}};
    if (TimerChanged) values.emplace_back("Timer", std::to_string(Timer1->Interval()));
    WriteIniValues(SettingsPath, kGlobal, values);
}

}  // namespace scankeys
