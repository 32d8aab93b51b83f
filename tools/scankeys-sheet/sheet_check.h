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
    // Labels whose caption does not fit their box at their font size
    // (labels/caption_fit.h); a prediction slot shrinks its word instead.
    std::vector<int> captionsNotFitting;
    // Why the file was not read ("no such file", "a folder" ...), or "": the
    // panel then shows the failure sheet, or refuses it as a duplicate.
    std::string notRead;
    // Records below label_num that the file lacks: the panel shows the
    // failure label, which sends Alt, for each ("label3").
    std::vector<std::string> failureLabels;
    // Values longer than the panel reads, cut as it cuts them: "[section] key".
    std::vector<std::string> cutValues;
    // At start-up: the panel leaves the sheet out for its error, shows the
    // error once it scans, and loads the others.
    bool refusedAtStartUp = false;
};

// A setting read as written that leaves the panel unable to do its work.
struct SettingWarning {
    std::string key, value;  // as the file has it (Shift_JIS)
    std::string what;        // what the panel makes of it and why it matters
};

// The settings file of an application folder as the program reads it.
struct SettingsReport {
    std::string file;                     // Shift_JIS
    std::vector<SettingNote> notes;       // what was read otherwise than written
    std::vector<SettingWarning> warnings;
    std::vector<std::string> startupSheets;  // the label data files of section "Sheet"
    // Where the list of start-up sheets stops repeating its default file
    // (TForm1::ForEachStartupSheet), or -1.
    std::int32_t startupStoppedAt = -1;
    // Values longer than the panel reads, cut as it cuts them: "[section] key".
    std::vector<std::string> cutValues;
    // The error the panel stops at while reading the settings, as the error
    // display shows it (Shift_JIS): no sheet loads and scanning never starts.
    std::optional<std::string> error;
    bool speech = false;                  // Speech=1
    // With Speech=1, what the speech API made of the voice asked for; none
    // where that cannot be told (anywhere but on Windows).
    std::optional<SpeechStart> voice;
};

// Files are Shift_JIS paths; appDir ends with its separator. As start-up
// sheets (`startUp`), a sheet with an error is left out, as the panel does.
std::vector<SheetReport> CheckSheets(const std::vector<std::string>& files, const std::string& appDir,
                                     bool startUp = false);
// One sheet whose file holds `bytes` (in any encoding the panel reads), as
// it would load alone; file only names it.
SheetReport CheckSheetBytes(const std::string& bytes, const std::string& file, const std::string& appDir);

// 0 when every file loaded, 1 when one had an error, a key of section
// "speech" that names nothing, a text or say label without a text, a
// caption that does not fit its label, a value cut short, a missing record
// or was not read at all, 2 when one was refused.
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
