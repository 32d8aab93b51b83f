#include "app/main_window_sheets.h"

#include "app/main_window.h"
#include "base/ini_file.h"
#include "sheets/command_codes.h"
#include "sheets/utabsheet.h"

namespace scankeys {

void BindCommands(UTabSheet& sheet) {
    bool says = false, message = false;
    for (auto& [group, labels] : sheet.GroupMap)
        for (ULabel* label : labels)
            if (label->LabelKind == kCommandLabel) {
                if (CommandRoutine handler = CommandHandlerFor(label->CommandCode)) label->CommandHandler = handler;
                says = says || label->CommandCode == CmdSayText || label->CommandCode == CmdSayMessage;
                message = message || label->CommandCode == CmdSayMessage || label->CommandCode == CmdClearMessage;
            }
    if (!Form1) return;
    if (says) Form1->MakeVoice();
    if (message) Form1->UseMessage();
}

std::string TForm1::StartupSheetPath(const IniDocument& settings, std::int32_t index) const {
    return AppDir + settings.ReadString("Sheet", "DefFile" + std::to_string(index), "109.ini");
}

void TForm1::LoadStartupSheets() {
    const IniDocument settings = IniDocument::Load(SettingsPath);
    for (std::int32_t i = 0; i < SheetCount; ++i) {
        const std::string path = StartupSheetPath(settings, i);
        auto* sheet = new UTabSheet(this, PageControl1);
        if (LoadSheet(*sheet, path, *this, AppDir) != 0) {
            BindCommands(*sheet);
        } else {
            delete sheet;
        }
    }
}

void OpenSheetFile(ULabel& label) { OpenSheetPath(label.SheetFile); }

void OpenSheetPath(const std::string& path) {
    auto* sheet = new UTabSheet(Form1, Form1->PageControl1);
    if (LoadSheet(*sheet, path, *Form1, Form1->AppDir) != 0) {
        BindCommands(*sheet);
        sheet->LockFlags = Form1->LockFlags;
        Form1->PageControl1->SetActivePage(sheet);
    } else {
        delete sheet;
    }
}

void CloseActiveSheet() { delete Form1->PageControl1->ActivePage(); }

}  // namespace scankeys
