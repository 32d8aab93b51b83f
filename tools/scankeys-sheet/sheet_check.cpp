#include "sheet_check.h"

#include <map>

#include "base/ini_file.h"
#include "app/main_window.h"
#include "base/errors.h"
#include "base/messages.h"
#include "app/main_window_sheets.h"
#include "json.h"
#include "labels/ulabel.h"
#include "platform/fake/fake_services.h"
#include "base/text.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::tool {
namespace {

std::string Utf8(const std::string& sjis) { return Cp932ToUtf8(sjis); }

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
                                 label->KeyData, label->CommandCode, label->CommandLine, label->SheetFile});
    }
    for (const auto& [group, labels] : sheet.GroupMap) {
        std::vector<int> indexes;
        for (const ULabel* label : labels) indexes.push_back(indexOf.at(label));
        report.groups.emplace_back(group, indexes);
    }
}

}  // namespace

std::vector<SheetReport> CheckSheets(const std::vector<std::string>& files, const std::string& appDir) {
    FakeServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    TForm1 form(nullptr, services, appDir + "scankeys.exe", TForm1::Creation::kLayoutOnly);
    std::vector<SheetReport> reports;
    for (const std::string& file : files) {
        SheetReport report;
        report.file = file;
        const IniDocument ini = IniDocument::Load(file);
        report.id = ini.ReadString("def", "ID", "noID");
        report.name = "Sheet" + report.id;
        report.labelNum = ini.ReadInteger("def", "label_num", 1);
        auto* sheet = new UTabSheet(&form, form.PageControl1);
        try {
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
        if (r.status == "error") return 1;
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
    }
    return out;
}

namespace {

void SheetsJson(Json& j, const std::vector<SheetReport>& reports) {
    j.BeginArray();
    for (const auto& r : reports) {
        j.BeginObject();
        j.Key("file").Value(Utf8(r.file));
        j.Key("status").Value(r.status);
        j.Key("id").Value(Utf8(r.id));
        j.Key("name").Value(Utf8(r.name));
        j.Key("caption").Value(Utf8(r.caption));
        j.Key("label_num").Value(std::int64_t{r.labelNum});
        j.Key("font").BeginObject();
        j.Key("name").Value(Utf8(r.font.name));
        j.Key("size").Value(std::int64_t{r.font.size});
        j.Key("color").Value(std::int64_t{r.font.color});
        j.Key("bold").Value(r.font.bold);
        j.EndObject();
        j.Key("hi_color").Value(std::int64_t{r.hiColor});
        j.Key("normal_color").Value(std::int64_t{r.normalColor});
        if (r.repeatFire) j.Key("repeat_fire").Value(*r.repeatFire);
        j.Key("groups").BeginArray();
        for (const auto& [group, labels] : r.groups) {
            j.BeginObject().Key("group").Value(std::int64_t{group}).Key("labels").BeginArray();
            for (int index : labels) j.Value(std::int64_t{index});
            j.EndArray().EndObject();
        }
        j.EndArray();
        j.Key("labels").BeginArray();
        for (const auto& l : r.labels) {
            j.BeginObject();
            j.Key("index").Value(std::int64_t{l.index});
            j.Key("caption").Value(Utf8(l.caption));
            j.Key("left").Value(std::int64_t{l.bounds.left});
            j.Key("top").Value(std::int64_t{l.bounds.top});
            j.Key("width").Value(std::int64_t{l.bounds.width});
            j.Key("height").Value(std::int64_t{l.bounds.height});
            j.Key("font_size").Value(std::int64_t{l.fontSize});
            j.Key("kind").Value(std::int64_t{l.kind});
            j.Key("key_data").BeginArray();
            for (std::uint8_t b : l.keyData) j.Value(std::int64_t{b});
            j.EndArray();
            j.Key("command_code").Value(std::int64_t{l.commandCode});
            j.Key("command_line").Value(Utf8(l.commandLine));
            j.Key("sheet_file").Value(Utf8(l.sheetFile));
            j.EndObject();
        }
        j.EndArray();
        j.Key("error");
        if (r.error) {
            j.BeginObject().Key("message").Value(Utf8(*r.error)).Key("label");
            if (r.errorLabel) {
                j.Value(std::int64_t{*r.errorLabel});
            } else {
                j.Null();
            }
            j.EndObject();
        } else {
            j.Null();
        }
        j.EndObject();
    }
    j.EndArray();
}

std::string Why(const SettingNote& note) {
    switch (note.why) {
        case SettingNote::kNotANumber: return "not a number";
        case SettingNote::kOutOfRange:
            return "out of range " + std::to_string(note.min) + "-" + std::to_string(note.max);
        case SettingNote::kSameAsFirstSwitch: return "the first switch has it already";
        case SettingNote::kNoSecondSwitch:
            return "step scanning needs a second switch (Switch2Button, Switch2Key or Switch2Mouse)";
    }
    return "";
}

}  // namespace

std::string ReportJson(const std::vector<SheetReport>& reports) {
    Json j;
    SheetsJson(j, reports);
    return j.Text() + "\n";
}

SettingsReport CheckSettings(const std::string& appDir) {
    FakeServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    TForm1 form(nullptr, services, appDir + "scankeys.exe", TForm1::Creation::kLayoutOnly);
    form.ReadSettings();
    SettingsReport report{form.SettingsPath, form.SettingNotes, {}};
    const IniDocument settings = IniDocument::Load(form.SettingsPath);
    for (std::int32_t i = 0; i < form.SheetCount; ++i) report.startupSheets.push_back(form.StartupSheetPath(settings, i));
    return report;
}

int ExitStatus(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    const int sheets = ExitStatus(reports);
    return settings.notes.empty() || sheets == 1 ? sheets : 1;
}

std::string ReportText(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    std::string out;
    for (const SettingNote& note : settings.notes) {
        out += Utf8(settings.file) + ": " + note.key + "=" + Utf8(note.value) + " read as " +
               std::to_string(note.readAs) + ": " + Why(note) + "\n";
    }
    if (settings.notes.empty()) out += Utf8(settings.file) + ": read as written\n";
    return out + ReportText(reports);
}

std::string ReportJson(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    Json j;
    j.BeginObject();
    j.Key("settings").BeginObject();
    j.Key("file").Value(Utf8(settings.file));
    j.Key("notes").BeginArray();
    for (const SettingNote& note : settings.notes) {
        j.BeginObject();
        j.Key("key").Value(note.key);
        j.Key("value").Value(Utf8(note.value));
        j.Key("read_as").Value(std::int64_t{note.readAs});
        j.Key("why").Value(Why(note));
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    j.Key("sheets");
    SheetsJson(j, reports);
    j.EndObject();
    return j.Text() + "\n";
}

}  // namespace scankeys::tool
