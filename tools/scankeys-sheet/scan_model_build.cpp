// The scanner model of a real program: started headless, as the simulator
// starts it, and read off its pages.
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/main_window.h"
#include "app/main_window_sheets.h"
#include "base/errors.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "commands/command_table.h"
#include "headless_program.h"
#include "text/keyboard_jp109.h"
#include "labels/synthesis.h"
#include "labels/ulabel.h"
#include "scan_model.h"
#include "sheets/utabsheet.h"

namespace scankeys::tool {
namespace {

// What SendKeys types with these lock bits: nothing (not text) when a Ctrl
// or Alt would be held, or when a key types no character.
std::optional<std::u32string> TypedWith(const std::vector<std::uint8_t>& keys, std::int32_t locks) {
    if (locks & (LockCtrl | LockAlt)) return std::nullopt;
    TypedText typed;
    if (locks & LockShift) typed.Key(0x10, true);
    for (std::uint8_t key : keys) {
        typed.Key(key, true);
        typed.Key(key, false);
    }
    return typed.Text();
}

class ModelBuilder {
public:
    explicit ModelBuilder(ScanModel& model) : model_(model) {}

    // A model sheet for the sheet, its groups still empty.
    int Reserve(const UTabSheet& sheet) {
        model_.sheets.push_back({sheet.Name(), Cp932ToUtf8(sheet.Caption()), {},
                                 {sheet.RepeatFire ? *sheet.RepeatFire : -1, sheet.FireOnChoose ? *sheet.FireOnChoose : -1,
                                  sheet.ResumeAt.value_or(-1), sheet.FirstItemWait.value_or(-1)},
                                 sheet.ImeOn});
        if (sheet.ImeOn.value_or(false)) model_.imeReachable = true;
        return static_cast<int>(model_.sheets.size()) - 1;
    }

    // Adds the sheet's groups and labels; the sheets its labels load are
    // added in turn.
    void Fill(int number, const UTabSheet& sheet, TForm1& form) {
        // A sheet's labels are made in the order of their records.
        std::map<const ui::Control*, int> record;
        for (const ui::Control* control : sheet.Controls())
            if (dynamic_cast<const ULabel*>(control)) record.emplace(control, static_cast<int>(record.size()));
        for (const auto& [group, labels] : sheet.GroupMap) {
            std::vector<int> numbers;
            for (const ULabel* label : labels) numbers.push_back(AddLabel(*label, number, record.at(label), form));
            model_.sheets[static_cast<std::size_t>(number)].groups.push_back(std::move(numbers));
        }
    }

private:
    int AddLabel(const ULabel& label, int sheet, int record, TForm1& form) {
        // First: the action may load a sheet, whose labels come before this one.
        Typings typings;
        LabelAction action = ActionOf(label, form, typings);
        const auto number = static_cast<int>(model_.actions.size());
        model_.actions.push_back(std::move(action));
        model_.typings.push_back(std::move(typings));
        model_.captions.push_back(Cp932ToUtf8(label.Caption()));
        model_.labelSheet.push_back(sheet);
        model_.labelRecord.push_back(record);
        return number;
    }

    // What the firing core does for the label, and what it types with the
    // IME off; a sheet it loads is added to the model in turn.
    LabelAction ActionOf(const ULabel& label, TForm1& form, Typings& typings) {
        LabelAction action = scankeys::ActionOf(label);
        switch (action.kind) {
            case LabelAction::kKeys:
                for (int locks = 0; locks < 8; ++locks)
                    typings[static_cast<std::size_t>(locks)] =
                        TypedWith(action.keys, action.ModifiersWith(locks));
                if (std::find(action.keys.begin(), action.keys.end(), kVkKanji) != action.keys.end())
                    model_.imeReachable = true;
                break;
            case LabelAction::kText:
                typings.fill(DecodeTypingText(Cp932ToUtf8(action.text)));
                break;
            case LabelAction::kPredict: model_.predictionLabels = true; break;
            case LabelAction::kLoadSheet: LoadedSheet(action.sheetFile, form); break;
            default: break;
        }
        return action;
    }

    // The model sheet of a label data file as a 198 label loads it; -1 when
    // its loading fails or refuses it.
    int LoadedSheet(const std::string& path, TForm1& form) {
        if (const auto known = model_.sheetOfFile.find(path); known != model_.sheetOfFile.end()) return known->second;
        model_.sheetOfFile[path] = -1;  // a sheet that loads itself is not loaded twice
        auto* sheet = new UTabSheet(&form);  // joins no page control: the name check is the model's
        const std::unique_ptr<UTabSheet> owner(sheet);
        try {
            if (LoadSheet(*sheet, path, form, form.UserDir) == 0) return -1;
        } catch (const Exception&) {
            return -1;
        }
        if (model_.sheets.size() == kMaxModelPages) return -1;  // beyond the model: not followed
        BindCommands(*sheet, form);
        const int number = Reserve(*sheet);
        model_.sheetOfFile[path] = number;
        Fill(number, *sheet, form);
        return number;
    }

    ScanModel& model_;
};

}  // namespace

ScanModel BuildScanModel(const std::string& appDir) {
    // Started as the simulator starts it, whose switches the model's ways
    // are replayed with.
    HeadlessProgram program(appDir);
    program.Start();
    TForm1& form = program.form;
    if (program.StartedWithErrors())
        throw NotModelled("the panel starts with an error box, which the first press answers: " +
                          Cp932ToUtf8(program.backend.errorsShown.front()));
    ScanModel model;
    if (form.PageControl1->PageCount() > static_cast<int>(kMaxModelPages))
        throw NotModelled("cost follows at most " + std::to_string(kMaxModelPages) + " sheets; the panel starts with " +
                          std::to_string(form.PageControl1->PageCount()));
    model.scan = form.scan.scanner.settings;
    model.timerMs = form.Timer1->Interval();
    if (model.timerMs <= 0)
        throw NotModelled("Timer " + std::to_string(model.timerMs) + ": the panel never ticks, so nothing can be typed");
    model.latched = form.settings.LatchPress || form.settings.PressAtOnce;
    model.acceptMs = form.settings.AcceptTime;
    model.ignoreMs = form.settings.IgnoreRepeat;
    // With the switch held a whole tick, a press counts unless it must be
    // held longer than that; the model does not follow a longer hold.
    if (model.latched && form.settings.AcceptTime >= model.timerMs)
        model.unmodelled = "AcceptTime of a tick or more";
    ui::PageControl& pages = *form.PageControl1;
    model.startPages = pages.PageCount();
    model.activePage = pages.IndexOf(pages.ActivePage());
    // Every start-up page first, so that model sheet p is page p.
    ModelBuilder builder(model);
    for (int p = 0; p < pages.PageCount(); ++p) {
        const auto& sheet = dynamic_cast<const UTabSheet&>(*pages.Page(p));
        builder.Reserve(sheet);
        const ScanPage& cursor = *form.ScanCursorOf(sheet);
        model.startCursors.emplace_back(cursor.CurrentGroup, cursor.ItemIndex);
    }
    // A label that loads a start-up sheet's file finds that page by its
    // sheet's name, and brings it forward: its model sheet is the page's.
    for (int p = 0; p < pages.PageCount(); ++p)
        model.sheetOfFile.emplace(dynamic_cast<const UTabSheet&>(*pages.Page(p)).FilePath, p);
    for (int p = 0; p < pages.PageCount(); ++p)
        builder.Fill(p, dynamic_cast<const UTabSheet&>(*pages.Page(p)), form);
    model.settingsFile = form.SettingsPath;
    form.ForEachStartupSheet(IniDocument::Load(form.SettingsPath),
                             [&model](const std::string& path) { model.sheetFiles.push_back(path); });
    for (const auto& [path, sheet] : model.sheetOfFile)
        if (std::find(model.sheetFiles.begin(), model.sheetFiles.end(), path) == model.sheetFiles.end())
            model.sheetFiles.push_back(path);
    if (model.predictionLabels) {
        // Without a word in a dictionary every slot stays blank, unless words
        // are learned (cost --learn): the labels then change nothing.
        for (bool kana : {false, true}) {
            const Dictionary* dictionary = form.DictionaryOf(kana);
            if (!dictionary) continue;
            model.dictionaries[kana ? 1 : 0] = std::make_shared<const Dictionary>(*dictionary);
            if (!dictionary->Empty()) model.predicts = true;
        }
        model.userWords = std::make_shared<UserWords>();
    }
    return model;
}

}  // namespace scankeys::tool
