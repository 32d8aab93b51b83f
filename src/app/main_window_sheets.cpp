#include "app/main_window_sheets.h"

#include "app/main_window.h"
#include "base/ini_file.h"
#include "sheets/utabsheet.h"

namespace scankeys {

void BindCommands(UTabSheet& sheet) {
    for (auto& [group, labels] : sheet.GroupMap)
        for (ULabel* label : labels)
            if (label->LabelKind == kCommandLabel)
                if (CommandRoutine handler = CommandHandlerFor(label->CommandCode)) label->CommandHandler = handler;
}

std::string TForm1::StartupSheetPath(const IniDocument& settings, std::int32_t index) const {
    return AppDir + settings.ReadString("Sheet", "DefFile" + std::to_string(index), "109.ini");
}

void TForm1::LoadStartupSheets() {
    const IniDocument settings = IniDocument::Load(SettingsPath);
    for (std::int32_t i = 0; i < SheetCount; ++i) {
        const std::string path = StartupSheetPath(settings, i);
        auto* sheet = new UTabSheet(this, PageControl1);
        std::int32_t loaded = 0;
        try {
            loaded = LoadSheet(*sheet, path, *this, AppDir);
        } catch (...) {
            startupErrors_.push_back(std::current_exception());
        }
        if (loaded != 0) {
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
