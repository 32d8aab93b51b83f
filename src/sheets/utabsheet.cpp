#include "sheets/utabsheet.h"

#include "base/errors.h"
#include "base/ini_file.h"
#include "base/integer_syntax.h"
#include "base/messages.h"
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

std::int32_t LoadSheet(UTabSheet& sheet, const std::string& path, ui::Component& owner, const std::string& appDir) {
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
    // Missing records give failure labels, but no more of them than the file
    // could be meant to have: a label_num far beyond its records is a
    // mistake, and would otherwise make labels until memory runs out.
    const std::size_t records = ini.KeyCount("labels");
    const bool tooMany = static_cast<std::int64_t>(count) > static_cast<std::int64_t>(records + kSpareFailureLabels);
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            auto* label = new ULabel(&owner, &sheet, sheet.SheetFont, sheet.NormalColor);
            const auto record = ini.Find("labels", "label" + std::to_string(i));
            if (!record && tooMany) throw Exception(messages::TooManyLabels(path, count, records));
            sheet.GroupMap[LoadFromRecord(*label, record ? std::string_view(*record) : std::string_view(kFailureRecord), appDir)].push_back(label);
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
    // Read after the records: a file whose text stops at a character Shift_JIS
    // cannot hold (base/text_encoding.h) is then stopped at that record.
    if (const auto repeat = ini.Find("def", "RepeatFire")) {
        const std::optional<std::int32_t> value = TryParseInteger(*repeat);
        if (value == 0 || value == 1) sheet.RepeatFire = value == 1;
    }
    return count > 0 ? count : 0;
}

}  // namespace scankeys
