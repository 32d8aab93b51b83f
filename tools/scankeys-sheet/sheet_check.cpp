/*
 * Runs label data files and the settings file through a headless instance of the program's form,
 * gathers the outcome in plain structs, and turns those into text, JSON and an exit status.
 * CheckSheets, CheckSheetBytes and CheckSettings do the loading; they copy what they need out of
 * the form before their HeadlessProgram goes, so the printing functions work from the reports
 * alone. Text taken from the files stays Shift_JIS in the reports and is converted only on output.
 * The sheets of one CheckSheets call share a form, so an earlier file can decide what becomes of a
 * later one.
 */
#include "sheet_check.h"

#include <map>

#include "base/ini_file.h"
#include "app/main_window.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/messages.h"
#include "app/main_window_sheets.h"
#include "json_line.h"
#include "labels/caption_fit.h"
#include "labels/ulabel.h"
#include "sheets/command_codes.h"
#include "sheets/label_record.h"
#include "base/text.h"
#include "base/text_encoding.h"
#include "headless_program.h"
#include "sheets/utabsheet.h"
#include "voice_probe.h"

namespace scankeys::tool {
namespace {

// Converts from code page 932. Pass a string through it once only: text that is already UTF-8
// would be taken for Shift_JIS and garbled.
std::string Utf8(const std::string& sjis) { return Cp932ToUtf8(sjis); }

// A caption named in the report, its first characters when it is long.
std::string Quoted(const std::string& sjis) {
    constexpr std::size_t kShown = 20;
    // Decoded to code points so that the cut cannot fall inside a multi-byte character. A caption
    // of 20 characters is shown whole; one of 21 becomes its first 20 and an ellipsis.
    const std::u32string text = DecodeUtf8(Utf8(sjis));
    if (text.size() <= kShown) return Utf8(sjis);
    return EncodeUtf8(text.substr(0, kShown)) + "…";
}

// Both the kind and the code must match, so a label of another kind is not taken for a text label
// whatever its CommandCode holds. SheetsJson makes the same test on the copied fields; change the
// two together.
bool HoldsText(const ULabel& label) {
    return label.LabelKind == kCommandLabel && (label.CommandCode == CmdTypeText || label.CommandCode == CmdSayText);
}

// Copies the sheet's state into the report, so it has to run while the sheet still exists. It also
// works on a sheet whose loading was broken off, and then records the labels that had been made by
// that time.
void Describe(const UTabSheet& sheet, SheetReport& report) {
    report.caption = sheet.Caption();
    report.repeatFire = sheet.RepeatFire;
    report.font = sheet.SheetFont;
    report.hiColor = sheet.HiColor;
    report.normalColor = sheet.NormalColor;
    // GroupMap refers to labels by pointer and the report by number; this map leads from one to
    // the other.
    std::map<const ui::Control*, int> indexOf;
    for (const ui::Control* control : sheet.Controls()) {
        const auto* label = dynamic_cast<const ULabel*>(control);
        if (!label) continue;
        // Numbers count labels only, since other controls are skipped above. A label's number is
        // therefore also its position in report.labels, which ReportText relies on when it looks
        // up a caption that does not fit.
        const int index = static_cast<int>(report.labels.size());
        indexOf[label] = index;
        // The values are matched to LabelReport's fields by position. Several neighbouring fields
        // share a type, so a changed order there could still compile and swap them silently.
        report.labels.push_back({index, label->Caption(), label->Bounds(), label->GetFont().size, label->LabelKind,
                                 label->KeyData, label->CommandCode, label->CommandLine, label->SheetFile,
                                 label->TextToSay(), label->Text});
        if (HoldsText(*label) && label->Text.empty()) report.emptyTexts.push_back(index);
        // A prediction slot is exempt from the fitting test, as its caption at loading is not what
        // decides whether its word will fit.
        const bool slot = label->LabelKind == kCommandLabel && label->CommandCode == CmdPredict;
        if (!slot && !CaptionFits(label->Caption(), label->GetFont().size, label->Width(), label->Height()))
            report.captionsNotFitting.push_back(index);
    }
    report.straySpeechKeys = sheet.StraySpeechKeys;
    for (const auto& [group, labels] : sheet.GroupMap) {
        std::vector<int> indexes;
        // at() throws when a group holds a label that is not among the sheet's controls, so each
        // grouped label must have been met in the loop above.
        for (const ULabel* label : labels) indexes.push_back(indexOf.at(label));
        report.groups.emplace_back(group, indexes);
    }
}

// Words for a failed read; CheckSheet asks only after ReadFileBytes has failed. The size in the
// text is written out by hand while the limit applied is kMaxIniFile, so the two must be kept in
// step.
const char* Why(FileProblem problem) {
    switch (problem) {
        case FileProblem::kMissing: return "no such file";
        case FileProblem::kFolder: return "a folder";
        case FileProblem::kNotAFile: return "a device or a pipe, not a file";
        case FileProblem::kTooLarge: return "larger than 16 MB";
        default: return "it cannot be read";
    }
}

// Gives names such as "[def] name", without the value itself. They are still Shift_JIS, because
// section and key come straight from the file; the printing functions convert them.
std::vector<std::string> CutValuesOf(const IniDocument& ini) {
    std::vector<std::string> cut;
    for (const auto& [section, key] : ini.CutValues()) cut.push_back("[" + section + "] " + key);
    return cut;
}

// The records the loaded labels stand for that the file does not have.
void NoteFailureLabels(const IniDocument& ini, SheetReport& report) {
    if (!report.notRead.empty()) return;  // the whole sheet is the failure sheet
    try {
        // Goes by the labels that were loaded, so Describe must have filled the report first. With
        // three labels loaded and only label0 and label2 in the file, "label1" is noted.
        for (const LabelReport& label : report.labels)
            if (const std::string key = "label" + std::to_string(label.index); !ini.Find("labels", key))
                report.failureLabels.push_back(key);
    } catch (const Exception&) {
        // A file cut short: its error says so already.
    }
}

}  // namespace

namespace {

// One sheet as the panel loads it: from the file, or from bytes given as
// its text (`bytes`), which the file then is not read for.
SheetReport CheckSheet(TForm1& form, const std::string& file, const std::string* bytes, bool startUp) {
    SheetReport report;
    report.file = file;
    FileProblem problem = FileProblem::kNone;
    // This read only finds out whether and why the file cannot be read; its bytes are dropped. A
    // failure does not end the check, because loading goes on below and shows what the panel makes
    // of such a file.
    if (!bytes && !ReadFileBytes(file, kMaxIniFile, problem)) report.notRead = Why(problem);
    // Created before the try block so that the handler can still describe a sheet whose loading
    // threw. The refused branch deletes it, and so does an error at start-up; otherwise it stays
    // with the form.
    auto* sheet = new UTabSheet(&form, form.PageControl1);
    IniDocument ini;
    try {
        // Read as LoadSheet reads them; a file it cannot read stops here as there.
        ini = bytes ? IniDocument::FromFileBytes(*bytes, file) : IniDocument::Load(file);
        // Taken straight after parsing, ahead of the steps that may throw, so an error further on
        // does not lose the cut values.
        report.cutValues = CutValuesOf(ini);
        report.id = SheetId(ini);
        report.name = SheetName(ini);
        // A file without label_num counts as having one label. The value is kept in the report
        // because it later tells the two kinds of refusal apart.
        report.labelNum = ini.ReadInteger("def", "label_num", 1);
        // A result of 0 means the sheet was refused; that is an ordinary outcome and not an
        // exception. Commands are bound only to a sheet that was accepted.
        if (LoadSheet(*sheet, ini, file, form, form.UserDir) != 0) {
            BindCommands(*sheet, form);
            report.status = "loaded";
            Describe(*sheet, report);
            NoteFailureLabels(ini, report);
            // The failure sheet's label is the panel's own.
            if (!report.notRead.empty()) report.captionsNotFitting.clear();
        } else {
            report.status = "refused";
            report.captionsNotFitting.clear();
            // LoadSheet does not say why it refused, so the reason is worked out here: a label_num
            // of 0 gives the first text, and a label_num of 5 leaves only the name already being
            // taken.
            report.refusal = report.labelNum <= 0 ? "label_num is 0 or less" : "a sheet named " + report.name +
                                                                                   " is loaded already";
            Describe(*sheet, report);
            delete sheet;
        }
    } catch (const Exception& e) {
        // Loaded later, the sheet stays, broken, as it would in the
        // program; at start-up the program refuses it and goes on.
        report.status = "error";
        report.error = messages::ForErrorDisplay(e.Message());
        Describe(*sheet, report);
        report.captionsNotFitting.clear();  // the error is what matters: a record may be half read
        // The last label made is taken for the record being read when the exception came, which is
        // why Describe runs first. With labels 0 to 3 in the report the error is put down to
        // record 3. An EComponentError is not tied to a record, and neither is an error that came
        // before the first label.
        if (!dynamic_cast<const EComponentError*>(&e) && !report.labels.empty())
            report.errorLabel = report.labels.back().index;
        report.refusedAtStartUp = startUp;
        // Done after Describe, which still reads the sheet. Removing it means the start-up files
        // that follow are loaded without the broken sheet in the form.
        if (startUp) delete sheet;
    }
    return report;
}

}  // namespace

// One program serves the whole list, so accepted sheets stay loaded while the next file is
// checked. That is how a second sheet of the same name comes to be refused, and why the order of
// the files matters. The reports come back in that order.
std::vector<SheetReport> CheckSheets(const std::vector<std::string>& files, const std::string& appDir, bool startUp) {
    HeadlessProgram program(appDir);
    std::vector<SheetReport> reports;
    for (const std::string& file : files) reports.push_back(CheckSheet(program.form, file, nullptr, startUp));
    return reports;
}

// Each call makes its own program, so sheets from earlier calls are not in the form. A sheet with
// an error is kept and not marked as refused at start-up.
SheetReport CheckSheetBytes(const std::string& bytes, const std::string& file, const std::string& appDir) {
    HeadlessProgram program(appDir);
    return CheckSheet(program.form, file, &bytes, false);
}

// 1 outranks 2 wherever it stands in the list: a refused sheet followed by one with an error gives
// 1. An empty list gives 0.
int ExitStatus(const std::vector<SheetReport>& reports) {
    bool refused = false;
    for (const auto& r : reports) {
        if (r.status == "error" || !r.straySpeechKeys.empty() || !r.emptyTexts.empty() || !r.notRead.empty() ||
            !r.failureLabels.empty() || !r.cutValues.empty() || !r.captionsNotFitting.empty())
            return 1;
        // Only remembered, not returned at once, because a later report may still call for 1.
        refused = refused || r.status == "refused";
    }
    return refused ? 2 : 0;
}

std::string ReportText(const std::vector<SheetReport>& reports) {
    std::string out;
    for (const auto& r : reports) {
        out += Utf8(r.file) + ": ";
        // Asked before the status, since a file that could not be read may still have status
        // "loaded" by way of the failure sheet, and the ordinary line would hide that.
        if (!r.notRead.empty()) {
            out += "not read (" + r.notRead + "): ";
            out += r.status == "loaded" ? "the panel shows the sheet \"未定義\" with the one label \"読み込み失敗\", "
                                          "which sends Alt\n"
                                        : "refused: " + Utf8(r.refusal) + "\n";
        } else if (r.status == "loaded") {
            out += "loaded \"" + Utf8(r.caption) + "\" (" + Utf8(r.name) + "), " + std::to_string(r.labels.size()) +
                   " label(s) in " + std::to_string(r.groups.size()) + " group(s)\n";
        } else if (r.status == "refused") {
            out += "refused: " + Utf8(r.refusal) + "\n";
        } else {
            // Any status other than "loaded" and "refused" lands here and needs error to be set;
            // CheckSheet sets the two together.
            out += "error: " + Utf8(*r.error);
            if (r.errorLabel) out += " (record label" + std::to_string(*r.errorLabel) + ")";
            out += "\n";
        }
        if (!r.failureLabels.empty()) {
            // Keeps the line short when many records are missing: of 12, the first 10 are named
            // and "(and 2 more)" follows.
            constexpr std::size_t kNamed = 10;
            out += Utf8(r.file) + ": label_num " + std::to_string(r.labelNum) + " but no record ";
            for (std::size_t i = 0; i < r.failureLabels.size() && i < kNamed; ++i)
                out += (i ? ", " : "") + r.failureLabels[i];
            if (r.failureLabels.size() > kNamed) out += " (and " + std::to_string(r.failureLabels.size() - kNamed) + " more)";
            out += ": the panel shows the label \"読み込み失敗\" for each, which sends Alt\n";
        }
        for (const std::string& value : r.cutValues)
            out += Utf8(r.file) + ": " + Utf8(value) + " is longer than " + std::to_string(kMaxIniValue) +
                   " bytes: the panel reads only its first " + std::to_string(kMaxIniValue) + "\n";
        for (const std::string& key : r.straySpeechKeys)
            out += Utf8(r.file) + ": [speech] " + Utf8(key) + " names no label or group\n";
        for (const int index : r.emptyTexts)
            out += Utf8(r.file) + ": label" + std::to_string(index) + " has no text to type or say\n";
        for (const int index : r.captionsNotFitting) {
            // The number is used directly as a position in r.labels, which holds because Describe
            // numbers the labels as it appends them.
            const LabelReport& label = r.labels[static_cast<std::size_t>(index)];
            out += Utf8(r.file) + ": label" + std::to_string(index) + " \"" + Quoted(label.caption) +
                   "\" does not fit its " + std::to_string(label.bounds.width) + "x" +
                   std::to_string(label.bounds.height) + " box at " + std::to_string(label.fontSize) +
                   " points: the panel cuts it off\n";
        }
        if (r.refusedAtStartUp)
            out += Utf8(r.file) + ": the panel leaves this sheet out and shows the error once it scans; the first "
                                  "press answers it\n";
    }
    return out;
}

namespace {

// Shared by both ReportJson functions. Findings such as not_read, failure_labels and cut_values
// are written only when there is something to tell, so a reader must allow for their absence;
// error is always there, null when nothing went wrong.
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
            // Same condition as HoldsText, here on the copied fields. Other labels get no "text"
            // key at all, while a text label without a text gets an empty one.
            if (l.kind == kCommandLabel && (l.commandCode == CmdTypeText || l.commandCode == CmdSayText))
                label["text"] = Utf8(l.text);
            labels.push_back(std::move(label));
        }
        sheet["labels"] = std::move(labels);
        if (!r.notRead.empty()) sheet["not_read"] = r.notRead;
        if (!r.failureLabels.empty()) sheet["failure_labels"] = r.failureLabels;
        if (!r.cutValues.empty()) {
            Json cut = Json::array();
            for (const std::string& value : r.cutValues) cut.push_back(Utf8(value));
            sheet["cut_values"] = std::move(cut);
        }
        if (r.refusedAtStartUp) sheet["refused_at_start_up"] = true;
        if (!r.captionsNotFitting.empty()) sheet["captions_not_fitting"] = r.captionsNotFitting;
        if (!r.straySpeechKeys.empty()) {
            Json stray = Json::array();
            for (const std::string& key : r.straySpeechKeys) stray.push_back(Utf8(key));
            sheet["stray_speech_keys"] = std::move(stray);
        }
        sheet["error"] = nullptr;
        if (r.error) {
            // label stays null when the error could not be tied to a record, so that it is not
            // mistaken for record 0.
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
            // A minus sign next to a dash would be hard to read, so the wording changes with the
            // sign: limits of 0 and 100 give "0-100", -10 and 10 give "-10 to 10".
            return "out of range " + std::to_string(note.min) + (note.min < 0 ? " to " : "-") + std::to_string(note.max);
        case SettingNote::kSameAsFirstSwitch: return "the first switch has it already";
        case SettingNote::kNoSecondSwitch:
            return "step scanning needs a second switch (Switch2Button, Switch2Key or Switch2Mouse)";
    }
    return "";
}

// What the panel does about its voice, for a person.
std::string VoiceText(const SettingsReport& settings) {
    // An empty voice means that nothing could be found out, which is kept apart from a probe that
    // failed. ExitStatus does not count it as an error either.
    if (!settings.voice) return "whether a voice can be made is known only on Windows (scankeys-sheet.exe check)";
    const SpeechStart& voice = *settings.voice;
    if (voice.result == SpeechStart::kVoiceMade) return "the voice is " + Utf8(voice.voice);
    std::string why;
    switch (voice.result) {
        case SpeechStart::kNoSpeechApi: why = "the speech API (SAPI 5) cannot be reached"; break;
        case SpeechStart::kNoVoice: why = "no voice is installed"; break;
        case SpeechStart::kVoiceMissing: why = "no installed voice has that SpeechVoice in its name"; break;
        // Takes in every other result that is not kVoiceMade, so a result added to SpeechStart
        // would get this wording until it has a case of its own.
        default: why = "the voice would not speak"; break;
    }
    if (!voice.detail.empty()) why += " (" + Utf8(voice.detail) + ")";
    return "no voice: " + why + "; the panel scans silently";
}

// Settings the panel takes as written that leave it unable to scan, choose
// or fire.
std::vector<SettingWarning> WarningsOf(const TForm1& form, const IniDocument& ini) {
    std::vector<SettingWarning> warnings;
    const auto warn = [&](const char* key, std::string what) {
        // The text is looked up in the file and not taken from the form, so the warning quotes
        // what was written. It is empty when the key is absent and the value came from elsewhere.
        warnings.push_back({key, ini.Find("global", key).value_or(""), std::move(what)});
    };
    const std::int64_t timer = form.Timer1->Interval();
    if (timer <= 0) warn("Timer", "the timer never ticks: the highlight never moves and the switch does nothing");
    const bool latched = form.settings.LatchPress || form.settings.PressAtOnce;
    constexpr std::int32_t kLongestHold = 10000;
    // The limit itself passes: an AcceptTime of 10000 gives no warning, 10001 does. Without
    // LatchPress and PressAtOnce the value is not judged.
    if (latched && form.settings.AcceptTime > kLongestHold) {
        warn("AcceptTime", "with LatchPress or PressAtOnce a press counts only once the switch has been held " +
                               std::to_string(form.settings.AcceptTime) + " ms: longer than " + std::to_string(kLongestHold / 1000) +
                               " s, so practically no press ever counts");
    }
    // A label is fired by a second press within the dwell after the one
    // that chose it; IgnoreRepeat drops every press that comes sooner.
    const std::int64_t dwell = static_cast<std::int64_t>(form.settings.Wait) * timer;
    // With that dwell of 1000 ms an IgnoreRepeat of 1500 is warned about and one of 1000 is not. A
    // timer of 0 or less is left out because it has its own warning above, and its dwell would
    // make nearly any IgnoreRepeat look too long.
    if (timer > 0 && form.settings.ScanMethod == AutomaticScan && !form.settings.FireOnChoose && form.settings.IgnoreRepeat > dwell) {
        warn("IgnoreRepeat", "a press within " + std::to_string(form.settings.IgnoreRepeat) +
                                 " ms of the last one does not count, and a chosen label's dwell ends after " +
                                 std::to_string(dwell) + " ms (Wait " + std::to_string(form.settings.Wait) + " x Timer " +
                                 std::to_string(timer) + "): no label can ever fire");
    }
    return warnings;
}

}  // namespace

std::string ReportJson(const std::vector<SheetReport>& reports) { return JsonLine(SheetsJson(reports)); }

// Reads the settings into a form of its own and only lists the start-up sheets, without loading
// them. The steps run in a fixed order, because the warnings judge the values ReadSettings has put
// into the form.
SettingsReport CheckSettings(const std::string& appDir) {
    HeadlessProgram program(appDir);
    TForm1& form = program.form;
    SettingsReport report;
    report.file = form.SettingsPath;
    try {
        form.ReadSettings();
        report.notes = form.SettingNotes;
        // The file is loaded a second time for its raw text: the form holds only the values as
        // they were read, while the cut values and the warnings need what was written.
        const IniDocument settings = IniDocument::Load(form.SettingsPath);
        report.cutValues = CutValuesOf(settings);
        report.warnings = WarningsOf(form, settings);
        // The callback just collects paths. The return value is the number of the DefFile key at
        // which the list stops, or -1 when it does not stop early.
        report.startupStoppedAt = form.ForEachStartupSheet(
            settings, [&report](const std::string& path) { report.startupSheets.push_back(path); });
    } catch (const Exception& e) {
        // The panel shows it and stops: nothing after it is read.
        report.notes = form.SettingNotes;
        // Paths may have been collected before the exception came; they are dropped, so that the
        // report does not name sheets the panel will not load. The notes are copied again because
        // ReadSettings may have thrown before they were taken.
        report.startupSheets.clear();
        report.error = messages::ForErrorDisplay(e.Message());
        return report;
    }
    report.speech = form.settings.Speech;
    // The voice is probed only when speech is switched on, so with Speech off a missing voice is
    // neither reported nor counted.
    if (form.settings.Speech) report.voice = ProbeVoice(form.settings.SpeechRate, form.settings.SpeechVolume, form.settings.SpeechVoice);
    return report;
}

int ExitStatus(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    // startupStoppedAt is compared with 0 because the list can stop at DefFile0; only -1 means
    // that it did not stop.
    if (settings.error || !settings.cutValues.empty() || settings.startupStoppedAt >= 0 || !settings.warnings.empty())
        return 1;
    const int sheets = ExitStatus(reports);
    const bool noVoice = settings.voice && settings.voice->result != SpeechStart::kVoiceMade;
    // A settings note or a failed voice turns 0 and 2 alike into 1: one note together with a
    // refused sheet gives 1. Only when neither is present does a 2 from the sheets come through.
    return (settings.notes.empty() && !noVoice) || sheets == 1 ? sheets : 1;
}

std::string ReportText(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    // Ends the text here: notes, warnings and the sheets' reports are left out, since after such
    // an error the panel does not get to them.
    if (settings.error) {
        return Utf8(settings.file) + ": error: " + Utf8(*settings.error) + "\n" + Utf8(settings.file) +
               ": the panel stops there: no sheet is loaded and scanning does not start\n";
    }
    std::string out;
    for (const SettingNote& note : settings.notes) {
        out += Utf8(settings.file) + ": " + note.key + "=" + Utf8(note.value) + " read as " +
               std::to_string(note.readAs) + ": " + Why(note) + "\n";
    }
    for (const SettingWarning& warning : settings.warnings)
        out += Utf8(settings.file) + ": " + warning.key + "=" + Utf8(warning.value) + ": " + warning.what + "\n";
    for (const std::string& value : settings.cutValues)
        out += Utf8(settings.file) + ": " + Utf8(value) + " is longer than " + std::to_string(kMaxIniValue) +
               " bytes: the panel reads only its first " + std::to_string(kMaxIniValue) + "\n";
    if (settings.startupStoppedAt >= 0) {
        out += Utf8(settings.file) + ": DefFile" + std::to_string(settings.startupStoppedAt) +
               " and every key after it are missing: each would load 109.ini again, which is refused as the same "
               "sheet; the panel stops loading start-up sheets there\n";
    }
    // Printed only when all four kinds of finding are absent. The voice has no part in it, so
    // "read as written" may be followed by a line saying that no voice could be made.
    if (settings.notes.empty() && settings.warnings.empty() && settings.cutValues.empty() &&
        settings.startupStoppedAt < 0)
        out += Utf8(settings.file) + ": read as written\n";
    if (settings.speech) out += Utf8(settings.file) + ": Speech=1: " + VoiceText(settings) + "\n";
    return out + ReportText(reports);
}

std::string ReportJson(const SettingsReport& settings, const std::vector<SheetReport>& reports) {
    // Unlike the text form, the JSON keeps notes and sheets even when the settings have an error;
    // the error is simply added beside them.
    Json notes = Json::array();
    for (const SettingNote& note : settings.notes)
        notes.push_back({{"key", note.key}, {"value", Utf8(note.value)}, {"read_as", note.readAs}, {"why", Why(note)}});
    Json report;
    report["settings"] = {{"file", Utf8(settings.file)}, {"notes", std::move(notes)}};
    if (settings.error) report["settings"]["error"] = Utf8(*settings.error);
    if (!settings.warnings.empty()) {
        Json warnings = Json::array();
        for (const SettingWarning& warning : settings.warnings)
            warnings.push_back({{"key", warning.key}, {"value", Utf8(warning.value)}, {"why", warning.what}});
        report["settings"]["warnings"] = std::move(warnings);
    }
    if (!settings.cutValues.empty()) {
        Json cut = Json::array();
        for (const std::string& value : settings.cutValues) cut.push_back(Utf8(value));
        report["settings"]["cut_values"] = std::move(cut);
    }
    if (settings.startupStoppedAt >= 0) report["settings"]["start_up_sheets_stop_at"] = settings.startupStoppedAt;
    if (settings.speech) {
        Json voice;
        // Three states: null when it is not known whether a voice can be made, otherwise true or
        // false. The speech object is missing altogether when Speech is off.
        voice["voice_made"] = nullptr;
        if (settings.voice) voice["voice_made"] = settings.voice->result == SpeechStart::kVoiceMade;
        voice["text"] = VoiceText(settings);
        report["settings"]["speech"] = std::move(voice);
    }
    report["sheets"] = SheetsJson(reports);
    return JsonLine(report);
}

}  // namespace scankeys::tool
