/*
 * Fills the panel with label sheets, at start-up from section "Sheet" of the settings file and
 * later on command. At start-up each path gets a new sheet, which is loaded and then either bound
 * to its command handlers or deleted. Sheets opened or closed later go through the firing core
 * instead, as if a label had asked. The start-up pass relies on SheetCount, so ReadSettings must
 * have run before it.
 */
#include "app/main_window_sheets.h"

#include <algorithm>
#include <string_view>

#include "app/main_window.h"
#include "base/ascii.h"
#include "base/ini_file.h"
#include "sheets/command_codes.h"
#include "sheets/utabsheet.h"

namespace scankeys {

void BindCommands(UTabSheet& sheet, TForm1& panel) {
    bool says = false, message = false, predicts = false;
    for (auto& [group, labels] : sheet.GroupMap)
        for (ULabel* label : labels)
            if (label->LabelKind == kCommandLabel) {
                // Runs after the load, since the codes come from the sheet's file.
                if (CommandRoutine handler = CommandHandlerFor(label->CommandCode)) label->CommandHandler = handler;
                says = says || label->CommandCode == CmdSayText || label->CommandCode == CmdSayMessage;
                message = message || label->CommandCode == CmdSayMessage || label->CommandCode == CmdClearMessage;
                predicts = predicts || label->CommandCode == CmdPredict;
            }
    // The flags are gathered first, so each facility is asked for once per sheet, however many
    // labels need it. CmdSayMessage sets two of them: it needs the voice and strip as well as the
    // message line.
    if (says) panel.MakeVoice();
    if (says) panel.UseShownText();
    if (message) panel.UseMessage();
    if (predicts) panel.UsePrediction(sheet.PredictsKana);
}

std::string TForm1::StartupSheetPath(const IniDocument& file, std::int32_t index) const {
    return UserDir + file.ReadString("Sheet", "DefFile" + std::to_string(index), "109.ini");
}

namespace {

// The highest index of a key "DefFile%d" the section holds, or -1; a file
// cut short might hold any, which only its own error can tell.
std::int64_t LastStartupKey(const IniDocument& settings) {
    // No int32 index exceeds this, so the caller's early stop never triggers.
    if (settings.IsCutShort()) return INT32_MAX;
    std::int64_t last = -1;
    for (const auto& [key, value] : settings.Entries("Sheet")) {
        if (key.size() <= 7 || !EqualsIgnoringAsciiCase(std::string_view(key).substr(0, 7), "DefFile")) continue;
        // "DefFile12" counts as 12; "DefFile012" is skipped, because no lookup ever builds that
        // name.
        const std::string digits = key.substr(7);
        // The key a lookup makes: decimal without a sign or leading zeros.
        if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0') ||
            digits.size() > 10)
            continue;
        // Ten digits can exceed 32 bits, hence the 64-bit maximum.
        last = std::max<std::int64_t>(last, std::stoll(digits));
    }
    return last;
}

}  // namespace

std::int32_t TForm1::ForEachStartupSheet(const IniDocument& file,
                                         const std::function<void(const std::string&)>& each) const {
    const std::int64_t lastKey = LastStartupKey(file);
    // An empty document has no keys, so this yields the default path.
    const std::string fallback = StartupSheetPath(IniDocument(), 0);
    bool fallbackHadItsTurn = false;
    for (std::int32_t i = 0; i < settings.SheetCount; ++i) {
        // With SheetCount 5 and only DefFile0=a.ini, index 0 gives a.ini, 1 gives 109.ini, and 2
        // stops here.
        if (i > lastKey && fallbackHadItsTurn) return i;
        const std::string path = StartupSheetPath(file, i);
        fallbackHadItsTurn = fallbackHadItsTurn || path == fallback;
        each(path);
    }
    return -1;
}

std::int32_t LoadWatchedSheet(TForm1& form, UTabSheet& sheet, const std::string& path) {
    const std::optional<FileStamp> stamp = FileStampOf(path);
    const std::int32_t loaded = LoadSheet(sheet, path, form, form.UserDir);
    sheet.FilePath = path;
    sheet.Stamp = stamp;
    return loaded;
}

void TForm1::LoadStartupSheets() {
    const IniDocument settings = IniDocument::Load(SettingsPath);
    ForEachStartupSheet(settings, [this](const std::string& path) {
        auto* sheet = new UTabSheet(this, PageControl1);
        std::int32_t loaded = 0;
        try {
            loaded = LoadWatchedSheet(*this, *sheet, path);
        } catch (...) {
            // loaded is still 0 here, so the sheet is deleted below and the next path gets its
            // turn.
            startupErrors_.push_back(std::current_exception());
        }
        if (loaded != 0) {
            BindCommands(*sheet, *this);
        } else {
            delete sheet;
        }
    });
}

void TForm1::OpenSheetFile(ULabel& label) { LoadSheetFile(label.SheetFile); }

void TForm1::LoadSheetFile(const std::string& path) {
    LabelAction load;
    load.kind = LabelAction::kLoadSheet;
    // No label is being fired, hence the null passed along with the action.
    load.sheetFile = path;
    FireThroughCore(load, nullptr);
}

void TForm1::CloseActiveSheet() {
    LabelAction close;
    close.kind = LabelAction::kCloseSheet;
    FireThroughCore(close, nullptr);
}

}  // namespace scankeys
