#include "sheets/utabsheet.h"

#include "app/ini_file.h"
#include "app/main_window.h"
#include "base/messages.h"
#include "commands/command_table.h"
#include "labels/ulabel.h"
#include "sheets/label_record.h"

namespace scankeys {

UTabSheet::UTabSheet(ui::Component* owner) : ui::TabSheet(owner) {}

UTabSheet::UTabSheet(ui::Component* owner, ui::PageControl* pageControl) : ui::TabSheet(owner) {
    SetParent(pageControl);
}

UTabSheet::~UTabSheet() {
    GroupMap.clear();
    CurrentGroup = GroupMap.end();
    SetParent(nullptr);
}

bool SheetExists(const UTabSheet& sheet, const std::string& name) {
    const ui::PageControl* pages = sheet.GetPageControl();
    if (!pages) return false;
    for (int i = 0; i < pages->PageCount(); ++i)
        if (pages->Page(i)->Name() == name) return true;
    return false;
}

std::int32_t LoadSheet(UTabSheet& sheet, const std::string& path, TForm1& mainWindow) {
    // One read of the file serves every key of the sheet.
    const IniDocument ini = IniDocument::Load(path);
    const std::string name = "Sheet" + ini.ReadString("def", "ID", "noID");
    if (SheetExists(sheet, name)) return 0;
    sheet.SetName(name);
    sheet.SetCaption(ini.ReadString("def", "Caption", SJIS_TEXT("未定義")));
    const std::int32_t count = ini.ReadInteger("def", "label_num", 1);
    sheet.SheetFont.name = ini.ReadString("def", "FontName", SJIS_TEXT("ＭＳ Ｐゴシック"));
    sheet.SheetFont.color = static_cast<ui::Color>(ini.ReadInteger("def", "FontColor", 0));
    sheet.SheetFont.size = ini.ReadInteger("def", "FontSize", 14);
    const bool bold = ini.ReadBool("def", "FontBold", false);
    sheet.HiColor = static_cast<ui::Color>(ini.ReadInteger("def", "HiColor", 0xffff));
    sheet.NormalColor = static_cast<ui::Color>(ini.ReadInteger("def", "NormalColor", 0xffffff));
    sheet.SheetFont.bold = bold;
    const ui::UpdateScope update(sheet);  // one repaint for all its labels
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            auto* label = new ULabel(&mainWindow, &sheet, sheet.SheetFont, sheet.NormalColor);
            const std::string record = ini.ReadString("labels", "label" + std::to_string(i), kFailureRecord);
            sheet.GroupMap[LoadFromRecord(*label, record, mainWindow.AppDir)].push_back(label);
        }
    } catch (...) {
        // A broken sheet keeps what it got; its cursor stands on a group, if
        // there is one, so that it can never point at nothing.
        sheet.CurrentGroup = sheet.GroupMap.begin();
        sheet.ItemIndex = 0;
        throw;
    }
    sheet.CurrentGroup = sheet.GroupMap.begin();
    sheet.ItemIndex = 0;
    return count > 0 ? count : 0;
}

void TForm1::LoadStartupSheets() {
    const IniDocument settings = IniDocument::Load(SettingsPath);
    for (std::int32_t i = 0; i < SheetCount; ++i) {
        const std::string path = AppDir + settings.ReadString("Sheet", "DefFile" + std::to_string(i), "109.ini");
        auto* sheet = new UTabSheet(this, PageControl1);
        if (LoadSheet(*sheet, path, *this) != 0) {
            BindCommands(*sheet);
            sheet->CurrentGroup = sheet->GroupMap.begin();
            sheet->ItemIndex = 0;
        } else {
            delete sheet;
        }
    }
}

void OpenSheetFile(ULabel& label) { OpenSheetPath(label.SheetFile); }

void OpenSheetPath(const std::string& path) {
    auto* sheet = new UTabSheet(Form1, Form1->PageControl1);
    if (LoadSheet(*sheet, path, *Form1) != 0) {
        BindCommands(*sheet);
        sheet->LockFlags = Form1->LockFlags;
        Form1->PageControl1->SetActivePage(sheet);
    } else {
        delete sheet;
    }
}

void CloseActiveSheet() {
    delete Form1->PageControl1->ActivePage();
}

}  // namespace scankeys
