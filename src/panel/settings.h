#pragma once
// The panel's settings: section "global" of scankeys.ini, read by one pure
// function. Each key's name, default and range is written once, in the
// table SettingKeys() gives, which the sheet tool's check and the guide's
// test read too.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scan/scanner.h"

namespace scankeys {

class IniDocument;

struct PanelSettings {
    // The window's place and size (written back at close).
    std::int32_t Top = 0, Left = 0, Width = 0, Height = 0;
    // Percent the window shows everything at; the four above stay unzoomed.
    std::int32_t Zoom = 0;
    std::int32_t SheetCount = 0;  // "Sheets": how many start-up sheets
    std::uint32_t NormalColor = 0, LockedColor = 0;  // the status panel's colours, 0x00BBGGRR
    std::int32_t Wait = 0;   // dwell ticks; less than 1 is 1
    std::int32_t Timer = 0;  // ms a tick
    bool TouchOn = false;    // the key-touch beep (written back at close)
    bool Learn = false;      // the prediction labels learn the user's words
    std::int32_t Frequency = 0, Duration = 0;  // the key-touch beep
    // The switch beyond the joystick poll: a key (0: none), short taps kept
    // between ticks, the hold a press needs.
    std::int32_t SwitchKey = 0;
    bool LatchPress = false;
    // With no key or mouse switch named and no joystick at start: the switch
    // is learned from two presses and written to the file.
    bool LearnSwitch = false;
    std::int32_t AcceptTime = 0;
    // How the switches scan.
    std::int32_t ScanMethod = 0;
    bool PressAtOnce = false;
    std::int32_t FirstWait = 0, ScanLoops = 0;
    bool RepeatFire = false, FireOnChoose = false;
    std::int32_t ResumeAt = 0, FirstItemWait = 0;
    std::int32_t TimerStep = 0;      // ms the pace commands change Timer by
    std::int32_t BellFrequency = 0;  // the call bell's tone; 0: the system's exclamation sound
    std::int32_t BellInterval = 0;   // ms between the bell's sounds
    std::int32_t IgnoreRepeat = 0;   // ms after a press in which presses are ignored
    std::int32_t CancelHold = 0;     // ms a switch is held to cancel an open-file dialog; 0: never
    bool QuitConfirm = false;        // quitting (193, 200 on the panel) waits for one more press
    // The per-user Run entry at start: 1 written, 0 removed, -1 (no key,
    // or a value out of range) left alone.
    std::int32_t StartAtLogon = 0;
    std::int32_t SwitchJoystick = 0, SwitchButton = 0;
    std::int32_t SwitchMouse = 0;  // 1 left, 2 right, 3 middle, 4 and 5 the side buttons
    std::int32_t Switch2Button = 0, Switch2Key = 0, Switch2Mouse = 0;  // step scanning's second switch
    // Spoken scanning.
    bool Speech = false;
    std::int32_t SpeechRate = 0;   // -10 to 10
    std::int32_t SpeechVolume = 0; // 0 to 100
    std::string SpeechVoice;       // part of a voice's name; empty: the default voice
    // Seconds what a say label said stays shown above the sheets; 0: never shown.
    std::int32_t ShowSeconds = 0;
};

// One key of section "global". A number that is not one, or lies outside
// [min, max], reads as the default. A flag is on for any number but 0 (or,
// with a range of 0 to 1, for 1 alone).
struct SettingKey {
    const char* name;
    std::int32_t def, min, max;
    std::int32_t PanelSettings::*number = nullptr;
    std::uint32_t PanelSettings::*color = nullptr;
    bool PanelSettings::*flag = nullptr;
    std::string PanelSettings::*text = nullptr;
    bool Ranged() const { return min != INT32_MIN || max != INT32_MAX; }
};
std::span<const SettingKey> SettingKeys();

// A setting that was not taken as the file has it.
struct SettingNote {
    enum Why { kNotANumber, kOutOfRange, kSameAsFirstSwitch, kNoSecondSwitch };
    std::string key;    // as the settings table spells it
    std::string value;  // the file's text (Shift_JIS)
    std::int32_t readAs = 0;
    Why why = kOutOfRange;
    std::int32_t min = 0, max = 0;  // the range, for kOutOfRange
};

// Every key at its default, as with no settings file.
PanelSettings DefaultSettings();

// Section "global" of the file into `settings`, key by key in the table's
// order, with a note for each value not taken as written. A file cut short
// (base/ini_file.h) raises its error at the first key it cannot answer: the
// keys before it are taken, the rest stay as they were.
// `secondSwitchOfItsOwn`: the caller drives a second switch of its own (a
// simulation), so step scanning needs none in the file.
void ReadPanelSettings(const IniDocument& ini, PanelSettings& settings, std::vector<SettingNote>& notes,
                       bool secondSwitchOfItsOwn = false);

// What of them the scanner reads.
ScanSettings ScanSettingsOf(const PanelSettings& settings);

}  // namespace scankeys
