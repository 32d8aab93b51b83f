#pragma once
// Loads label data files with the program's own loading code, as the
// start-up sheets are loaded, and reports what became of each.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "ui/graphics.h"

namespace scankeys::tool {

struct LabelReport {
    int index = 0;
    std::string caption;  // texts here are Shift_JIS
    ui::Rect bounds;
    int fontSize = 0;
    std::int32_t kind = 0;
    std::vector<std::uint8_t> keyData;
    std::int32_t commandCode = 0;
    std::string commandLine, sheetFile;
    std::string speech;  // what the panel says for it
    std::string text;    // what a text label (212) types or a say label (213) says
};

struct SheetReport {
    std::string file;
    std::string status;  // "loaded", "refused" or "error"
    std::string refusal;  // why a sheet was refused
    std::string id, name, caption;
    std::int32_t labelNum = 0;
    ui::Font font;
    ui::Color hiColor = 0, normalColor = 0;
    std::vector<std::pair<std::int32_t, std::vector<int>>> groups;
    std::vector<LabelReport> labels;
    std::optional<std::string> error;  // as the error display shows it
    std::optional<int> errorLabel;     // the record that caused it
    std::optional<bool> repeatFire;    // the sheet's own RepeatFire, when it sets one
    std::vector<std::string> straySpeechKeys;  // keys of section "speech" that name no label or group
    std::vector<int> emptyTexts;               // text and say labels with nothing to type or say
};

// The settings file of an application folder as the program reads it.
struct SettingsReport {
    std::string file;                     // Shift_JIS
    std::vector<SettingNote> notes;       // what was read otherwise than written
    std::vector<std::string> startupSheets;  // the label data files of section "Sheet"
    bool speech = false;                  // Speech=1
    // With Speech=1, what the speech API made of the voice asked for; none
    // where that cannot be told (anywhere but on Windows).
    std::optional<SpeechStart> voice;
};

// Files are Shift_JIS paths; appDir ends with its separator.
std::vector<SheetReport> CheckSheets(const std::vector<std::string>& files, const std::string& appDir);

// 0 when every file loaded, 1 when one had an error, a key of section
// "speech" that names nothing or a text or say label without a text, 2 when
// one was refused.
int ExitStatus(const std::vector<SheetReport>& reports);

std::string ReportText(const std::vector<SheetReport>& reports);
std::string ReportJson(const std::vector<SheetReport>& reports);

// appDir is Shift_JIS and ends with its separator.
SettingsReport CheckSettings(const std::string& appDir);
// A setting read otherwise than written, a voice that cannot be made and a
// key of section "speech" that names nothing count as errors (1).
int ExitStatus(const SettingsReport& settings, const std::vector<SheetReport>& reports);
// The settings' notes, then the sheets; as JSON an object of the two.
std::string ReportText(const SettingsReport& settings, const std::vector<SheetReport>& reports);
std::string ReportJson(const SettingsReport& settings, const std::vector<SheetReport>& reports);

}  // namespace scankeys::tool
