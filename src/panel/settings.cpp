/*
 * Fills PanelSettings from an INI document by way of one table, kKeys, whose rows give a key's
 * name, default, range and the member it sets. ReadPanelSettings walks the table, keeps the
 * default and adds a note where a number cannot be used, and only then compares the switch
 * settings with each other, since that needs all of them read. DefaultSettings takes the same path
 * with an empty document, so its values come from the same table.
 */
#include "panel/settings.h"

#include <algorithm>
#include <climits>

#include "base/ini_file.h"
#include "base/integer_syntax.h"

namespace scankeys {
namespace {

constexpr const char* kGlobal = "global";
// The ends of the 32-bit range: with these as limits the range check refuses nothing.
constexpr std::int32_t kAny = INT32_MIN, kAll = INT32_MAX;

using P = PanelSettings;

// The four builders below differ in which member pointer they set; the reader tests these pointers
// to learn the type of the setting.
SettingKey Number(const char* name, std::int32_t def, std::int32_t P::*field, std::int32_t min = kAny,
                  std::int32_t max = kAll) {
    return {name, def, min, max, field};
}
// The value travels as a signed number like the others and is cast to unsigned when stored.
SettingKey Color(const char* name, std::int32_t def, std::uint32_t P::*field) {
    return {name, def, kAny, kAll, nullptr, field};
}
// With zeroOrOne, any number but 0 and 1 is refused and the default stays: Speech=5 leaves speech
// off, with a note. Without it any number but 0 means on: TouchOn=5 turns it on.
SettingKey Flag(const char* name, bool def, bool P::*field, bool zeroOrOne = false) {
    return {name, def ? 1 : 0, zeroOrOne ? 0 : kAny, zeroOrOne ? 1 : kAll, nullptr, nullptr, field};
}
// Text has no range and yields no notes; a missing key reads as empty.
SettingKey Text(const char* name, std::string P::*field) { return {name, 0, kAny, kAll, nullptr, nullptr, nullptr, field}; }

// Every default is the panel as it was before the key existed, but
// LatchPress: a press between ticks is never lost.
const SettingKey kKeys[] = {
    Number("Top", 650, &P::Top),
    Number("Left", 20, &P::Left),
    Number("Width", 517, &P::Width),
    Number("Height", 325, &P::Height),
    Number("Zoom", 100, &P::Zoom, 50, 400),
    Number("Sheets", 1, &P::SheetCount),
    Color("NormalColor", 0xFFFFFF, &P::NormalColor),
    Color("LockedColor", 0x00FFFF, &P::LockedColor),
    Number("Wait", 5, &P::Wait),
    Number("Timer", 1000, &P::Timer),
    Flag("TouchOn", false, &P::TouchOn),
    Flag("Learn", true, &P::Learn),
    Number("Frequency", 880, &P::Frequency),
    Number("Duration", 20, &P::Duration),
    Number("SwitchKey", 0, &P::SwitchKey, 0, 255),
    Flag("LatchPress", true, &P::LatchPress),
    Number("AcceptTime", 0, &P::AcceptTime),
    Flag("LearnSwitch", true, &P::LearnSwitch, true),
    Number("ScanMethod", AutomaticScan, &P::ScanMethod, AutomaticScan, HoldToScan),
    Flag("PressAtOnce", false, &P::PressAtOnce, true),
    Number("FirstWait", 0, &P::FirstWait, 0, 100),
    Number("ScanLoops", 0, &P::ScanLoops, 0, 100),
    Flag("RepeatFire", true, &P::RepeatFire, true),
    Flag("FireOnChoose", false, &P::FireOnChoose, true),
    Number("ResumeAt", ResumeAtNextGroup, &P::ResumeAt, ResumeAtNextGroup, ResumeAtSameGroup),
    Number("FirstItemWait", 0, &P::FirstItemWait, 0, 100),
    Number("TimerStep", 100, &P::TimerStep, 1, 10000),
    Number("BellFrequency", 0, &P::BellFrequency, 0, 32767),
    Number("BellInterval", 1000, &P::BellInterval, 100, 60000),
    Number("IgnoreRepeat", 0, &P::IgnoreRepeat, 0, 10000),
    Number("CancelHold", 2000, &P::CancelHold, 0, 60000),
    // Asking once more is new: a single press no longer ends the panel.
    Flag("QuitConfirm", true, &P::QuitConfirm, true),
    Number("StartAtLogon", -1, &P::StartAtLogon, 0, 1),
    Number("SwitchJoystick", 0, &P::SwitchJoystick, 0, 15),
    Number("SwitchButton", 1, &P::SwitchButton, 1, 32),
    Number("SwitchMouse", 0, &P::SwitchMouse, 0, 5),
    Number("Switch2Button", 0, &P::Switch2Button, 0, 32),
    Number("Switch2Key", 0, &P::Switch2Key, 0, 255),
    Number("Switch2Mouse", 0, &P::Switch2Mouse, 0, 5),
    Flag("Speech", false, &P::Speech, true),
    Number("SpeechRate", 0, &P::SpeechRate, -10, 10),
    Number("SpeechVolume", 100, &P::SpeechVolume, 0, 100),
    Text("SpeechVoice", &P::SpeechVoice),
    Number("ShowSeconds", 5, &P::ShowSeconds, 0, 600),
};

}  // namespace

std::span<const SettingKey> SettingKeys() { return kKeys; }

PanelSettings DefaultSettings() {
    PanelSettings settings;
    std::vector<SettingNote> none;
    ReadPanelSettings(IniDocument(), settings, none);
    return settings;
}

// Notes of an earlier read are dropped first. Every member the table names is overwritten, whether
// or not the document has its key.
void ReadPanelSettings(const IniDocument& ini, PanelSettings& settings, std::vector<SettingNote>& notes,
                       bool secondSwitchOfItsOwn) {
    notes.clear();
    for (const SettingKey& key : kKeys) {
        if (key.text) {
            settings.*key.text = ini.ReadString(kGlobal, key.name, "");
            continue;
        }
        // The default itself is not held to the range. StartAtLogon relies on this: its -1 lies
        // outside 0 to 1, so an absent key differs from both answers.
        std::int32_t value = key.def;
        if (const std::optional<std::string> text = ini.Find(kGlobal, key.name)) {
            const std::optional<std::int32_t> read = TryParseInteger(*text);
            if (!read) {
                notes.push_back({key.name, *text, key.def, SettingNote::kNotANumber});
            } else if (*read < key.min || *read > key.max) {
                // Only this kind of note carries the limits, so that the allowed range can be told
                // along with the refused text.
                notes.push_back({key.name, *text, key.def, SettingNote::kOutOfRange, key.min, key.max});
            } else {
                value = *read;
            }
        }
        // A dwell of 0 or less ticks would never time out and would divide
        // the progress by zero: it is taken as 1, the shortest there is.
        if (key.number == &P::Wait) value = std::max(1, value);
        // Each row sets one member pointer, so just one of these three lines takes effect.
        if (key.number) settings.*key.number = value;
        if (key.color) settings.*key.color = static_cast<std::uint32_t>(value);
        if (key.flag) settings.*key.flag = key.Ranged() ? value == 1 : value != 0;
    }
    // A second switch that is the first one, or step scanning without one,
    // is taken as none: it could never choose anything.
    const auto refuse = [&](const char* name, std::int32_t& value, SettingNote::Why why) {
        // The note quotes the text as the document has it, looked up again because the settings
        // hold only the number read from it.
        notes.push_back({name, ini.Find(kGlobal, name).value_or(""), 0, why});
        value = 0;
    };
    // 0 stands for no second switch, so it is never a clash. The first switch may be a default:
    // Switch2Button=1 is refused when SwitchButton is absent, as that is then 1.
    if (settings.Switch2Button != 0 && settings.Switch2Button == settings.SwitchButton)
        refuse("Switch2Button", settings.Switch2Button, SettingNote::kSameAsFirstSwitch);
    if (settings.Switch2Key != 0 && settings.Switch2Key == settings.SwitchKey)
        refuse("Switch2Key", settings.Switch2Key, SettingNote::kSameAsFirstSwitch);
    if (settings.Switch2Mouse != 0 && settings.Switch2Mouse == settings.SwitchMouse)
        refuse("Switch2Mouse", settings.Switch2Mouse, SettingNote::kSameAsFirstSwitch);
    // This must follow the three checks above, because a second switch they refused is 0 by now.
    // With SwitchKey and Switch2Key both 32 and no other second switch, step scanning is refused
    // too, giving two notes. secondSwitchOfItsOwn lets step scanning stand without any of the
    // three.
    if (settings.ScanMethod == StepScan && settings.Switch2Button == 0 && settings.Switch2Key == 0 &&
        settings.Switch2Mouse == 0 && !secondSwitchOfItsOwn)
        refuse("ScanMethod", settings.ScanMethod, SettingNote::kNoSecondSwitch);
}

// The values are matched by position, so their order must follow ScanSettings; two neighbouring
// numbers such as FirstWait and ScanLoops could be swapped without an error.
ScanSettings ScanSettingsOf(const PanelSettings& s) {
    return {s.Wait,      s.ScanMethod,   s.PressAtOnce, s.FirstWait,    s.ScanLoops,
            s.RepeatFire, s.FireOnChoose, s.ResumeAt,    s.FirstItemWait};
}

}  // namespace scankeys
