#include "sheet_check.h"

#include <map>

#include "base/ini_file.h"
#include "app/main_window.h"
#include "base/errors.h"
#include "base/messages.h"
#include "app/main_window_sheets.h"
#include "json_line.h"
#include "labels/ulabel.h"
#include "sheets/command_codes.h"
#include "sheets/label_record.h"
#include "base/text.h"
#include "headless_program.h"
#include "sheets/utabsheet.h"
#include "voice_probe.h"

namespace scankeys::tool {
namespace {

std::string Utf8(const std::string& sjis) { return Cp932ToUtf8(sjis); }

bool HoldsText(const ULabel& label) {
    return label.LabelKind == kCommandLabel && (label.CommandCode == CmdTypeText || label.CommandCode == CmdSayText);
}

void Describe(const UTabSheet& sheet, SheetReport& report) {
    report.caption = sheet.Caption();
    report.repeatFire = sheet.RepeatFire;
    report.font = sheet.SheetFont;
    report.hiColor = sheet.HiColor;
    report.normalColor = sheet.NormalColor;
    std::map<const ui::Control*, int> indexOf;
    for (const ui::Control* control : sheet.Controls()) {
        const auto* label = dynamic_cast<const ULabel*>(control);
        if (!label) continue;
        const int index = static_cast<int>(report.labels.size());
        indexOf[label] = index;
        report.labels.push_back({index, label->Caption(), label->Bounds(), label->GetFont().size, label->LabelKind,
                                 label->KeyData, label->CommandCode, label->CommandLine, label->SheetFile,
                                 label->TextToSay(), label->Text});
        if (HoldsText(*label) && label->Text.empty()) report.emptyTexts.push_back(index);
    }
    report.straySpeechKeys = sheet.StraySpeechKeys;
    for (const auto& [group, labels] : sheet.GroupMap) {
        std::vector<int> indexes;
        for (const ULabel* label : labels) indexes.push_back(indexOf.at(label));
        report.groups.emplace_back(group, indexes);
    }
}

}  // namespace

std::vector<SheetReport> CheckSheets(const std::vector<std::string>& files, const std::string& appDir) {
    HeadlessProgram program(appDir);
    TForm1& form = program.form;
    std::vector<SheetReport> reports;
    for (const std::string& file : files) {
        SheetReport report;
        report.file = file;
        auto* sheet = new UTabSheet(&form, form.PageControl1);
        try {
            // Read as LoadSheet reads them; a file it cannot read stops here as there.
            const IniDocument ini = IniDocument::Load(file);
            report.id = SheetId(ini);
            report.name = SheetName(ini);
            report.labelNum = ini.ReadInteger("def", "label_num", 1);
            if (LoadSheet(*sheet, file, form, form.AppDir) != 0) {
                BindCommands(*sheet);
                report.status = "loaded";
                Describe(*sheet, report);
            } else {
                report.status = "refused";
                report.refusal = report.labelNum <= 0 ? "label_num is 0 or less" : "a sheet named " + report.name +
                                                                                       " is loaded already";
                Describe(*sheet, report);
                delete sheet;
            }
        } catch (const Exception& e) {
            // The sheet stays, broken, as it would in the program.
            report.status = "error";
            report.error = messages::ForErrorDisplay(e.Message());
            Describe(*sheet, report);
            if (!dynamic_cast<const EComponentError*>(&e) && !report.labels.empty())
                report.errorLabel = report.labels.back().index;
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

int ExitStatus(const std::vector<SheetReport>& reports) {
    bool refused = false;
    for (const auto& r : reports) {
        if (r.status == "error" || !r.straySpeechKeys.empty() || !r.emptyTexts.empty()) return 1;
        refused = refused || r.status == "refused";
    }
    return refused ? 2 : 0;
}

std::string ReportText(const std::vector<SheetReport>& reports) {
    std::string out;
    for (const auto& r : reports) {
        out += Utf8(r.file) + ": ";
        if (r.status == "loaded") {
            out += "loaded \"" + Utf8(r.caption) + "\" (" + Utf8(r.name) + "), " + std::to_string(r.labels.size()) +
                   " label(s) in " + std::to_string(r.groups.size()) + " group(s)\n";
        } else if (r.status == "refused") {
            out += "refused: " + Utf8(r.refusal) + "\n";
        } else {
            out += "error: " + Utf8(*r.error);
            if (r.errorLabel) out += " (record label" + std::to_string(*r.errorLabel) + ")";
            out += "\n";
        }
        for (const std::string& key : r.straySpeechKeys)
            out += Utf8(r.file) + ": [speech] " + Utf8(key) + " names no label or group\n";
        for (const int index : r.emptyTexts)
            out += Utf8(r.file) + ": label" + std::to_string(index) + " has no text to type or say\n";
    }
    return out;
}

namespace {

Json SheetsJson(const std::vector<SheetReport>& reports) {
    Json sheets = Json::array();
    for (const auto& r : reports) {
        Json sheet;
        sheet["file"] = Utf8(r.file);
        sheet["status"] = r.status;
        sheet["id"] = Utf8(r.id);
        sheet["name"] = Utf8(r.name);
        sheet["caption"] = Utf8(r.caption);
        sheet["label_num"] = r.labelNum;
        sheet["font"] = {{"name", Utf8(r.font.name)}, {"size", r.font.size}, {"color", r.font.color}, {"bold", r.font.bold}};
        sheet["hi_color"] = r.hiColor;
        sheet["normal_color"] = r.normalColor;
        if (r.repeatFire) sheet["repeat_fire"] = *r.repeatFire;
        Json groups = Json::array();
        for (const auto& [group, labels] : r.groups) groups.push_back({{"group", group}, {"labels", labels}});
        sheet["groups"] = std::move(groups);
        Json labels = Json::array();
        for (const auto& l : r.labels) {
            Json label;
            label["index"] = l.index;
            label["caption"] = Utf8(l.caption);
            label["left"] = l.bounds.left;
            label["top"] = l.bounds.top;
            label["width"] = l.bounds.width;
            label["height"] = l.bounds.height;
            label["font_size"] = l.fontSize;
            label["kind"] = l.kind;
            label["key_data"] = l.keyData;
            label["command_code"] = l.commandCode;
            label["command_line"] = Utf8(l.commandLine);
            label["sheet_file"] = Utf8(l.sheetFile);
            label["speech"] = Utf8(l.speech);
            if (l.kind == kCommandLabel && (l.commandCode == CmdTypeText || l.commandCode == CmdSayText))
                label["text"] = Utf8(l.text);
            labels.push_back(std::move(label));
        }
        sheet["labels"] = std::move(labels);
        if (!r.straySpeechKeys.empty()) {
            Json stray = Json::array();
            for (const std::string& key : r.straySpeechKeys) stray.push_back(Utf8(key));
            sheet["stray_speech_keys"] = std::move(stray);
        }
        sheet["error"] = nullptr;
        if (r.error) {
            sheet["error"] = {{"message", Utf8(*r.error)}, {"label", nullptr}};
            if (r.errorLabel) sheet["error"]["label"] = *r.errorLabel;
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

std::string Why(const SettingNote& note) {
    switch (note.why) {
        case SettingNote::kNotANumber: return "not a number";
        case SettingNote::kOutOfRange:
            return "out of range " + std::to_string(note.min) + (note.min < 0 ? " to " : "-") + std::to_string(note.max);
        case SettingNote::kSameAsFirstSwitch: return "the first switch has it already";
        case SettingNote::kNoSecondSwitch:
            return "step scanning needs a second switch (Switch2Button, Switch2Key or Switch2Mouse)";
    }
    return "";
}

// What the panel does about its voice, for a person.
std::string VoiceText(const SettingsReport& settings) {
    if (!settings.voice) return "whether a voice can be made is known only on Windows (scankeys-sheet.exe check)";
    const SpeechStart& voice = *settings.voice;
    if (voice.result == SpeechStart::kVoiceMade) return "the voice is " + Utf8(voice.voice);
    std::string why;
    switch (voice.result) {
        case SpeechStart::kNoSpeechApi: why = "the speech API (SAPI 5) cannot be reached"; break;
        case SpeechStart::kNoVoice: why = "no voice is installed"; break;
        case SpeechStart::kVoiceMissing: why = "no installed voice has that SpeechVoice in its name"; break;
        default: why = "the voice would not speak"; break;
    }
    if (!voice.detail.empty()) why += " (" + Utf8(voice.detail) + ")";
    return "no voice: " + why + "; the panel scans silently";
}

}  // namespace

std::string ReportJson(const std::vector<SheetReport>& reports) { return JsonLine(SheetsJson(reports)); }

SettingsReport CheckSettings(const std::string& appDir) {
    HeadlessProgram program(appDir);
    TForm1& form = program.form;
    form.ReadSettings();
    SettingsReport report;
    report.file = form.SettingsPath;
    report.notes = form.SettingNotes;
    const IniDocument settings = IniDocument::Load(form.SettingsPath);
    for (std::int32_t i = 0; i < form.SheetCount; ++i) report.startupSheets.push_back(form.StartupSheetPath(settings, i));
    report.speech = form.Speech;
    if (form.Speech) report.voice = ProbeVoice(form.SpeechRate, form.SpeechVolume, form.SpeechVoice);
    return report;
}

int ExitStatus(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    const int sheets = ExitStatus(reports);
    const bool noVoice = settings.voice && settings.voice->result != SpeechStart::kVoiceMade;
    return (settings.notes.empty() && !noVoice) || sheets == 1 ? sheets : 1;
}

std::string ReportText(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    std::string out;
    for (const SettingNote& note : settings.notes) {
        out += Utf8(settings.file) + ": " + note.key + "=" + Utf8(note.value) + " read as " +
               std::to_string(note.readAs) + ": " + Why(note) + "\n";
    }
    if (settings.notes.empty()) out += Utf8(settings.file) + ": read as written\n";
    if (settings.speech) out += Utf8(settings.file) + ": Speech=1: " + VoiceText(settings) + "\n";
    return out + ReportText(reports);
}

std::string ReportJson(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    Json notes = Json::array();
    for (const SettingNote& note : settings.notes)
        notes.push_back({{"key", note.key}, {"value", Utf8(note.value)}, {"read_as", note.readAs}, {"why", Why(note)}});
    Json report;
    report["settings"] = {{"file", Utf8(settings.file)}, {"notes", std::move(notes)}};
    if (settings.speech) {
        Json voice;
        voice["voice_made"] = nullptr;
        if (settings.voice) voice["voice_made"] = settings.voice->result == SpeechStart::kVoiceMade;
        voice["text"] = VoiceText(settings);
        report["settings"]["speech"] = std::move(voice);
    }
    report["sheets"] = SheetsJson(reports);
    return JsonLine(report);
}

}  // namespace scankeys::tool
