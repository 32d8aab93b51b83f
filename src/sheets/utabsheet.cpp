#include "sheets/utabsheet.h"

#include <algorithm>
#include <limits>

#include "base/ascii.h"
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
    groupOrder_.clear();
    SetParent(nullptr);
}

void UTabSheet::Empty() {
    GroupMap.clear();
    groupOrder_.clear();
    while (!Controls().empty()) delete Controls().back();
    RepeatFire.reset();
    FireOnChoose.reset();
    ResumeAt.reset();
    FirstItemWait.reset();
    PredictsKana = false;
    ImeOn.reset();
    GroupNames.clear();
    StraySpeechKeys.clear();
}

UTabSheet::Groups::iterator UTabSheet::GroupAt(std::int32_t index) {
    // Groups are only ever added: the order is made again when one was.
    if (groupOrder_.size() != GroupMap.size()) {
        groupOrder_.clear();
        for (auto it = GroupMap.begin(); it != GroupMap.end(); ++it) groupOrder_.push_back(it);
    }
    return groupOrder_[static_cast<std::size_t>(index)];
}

std::string UTabSheet::GroupTextToSay(Groups::const_iterator group) const {
    if (const auto name = GroupNames.find(group->first); name != GroupNames.end()) return name->second;
    std::string text;
    const std::size_t count = std::min<std::size_t>(group->second.size(), 3);
    for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : " ") + group->second[i]->Caption();
    return text;
}

namespace {

// N of "label<N>" or "group<N>", in decimal without leading zeros (a minus
// sign only for a group); nothing for any other key.
std::optional<std::int32_t> SpeechKeyNumber(std::string_view key, std::string_view prefix, bool signedNumber) {
    if (key.size() <= prefix.size() || !EqualsIgnoringAsciiCase(key.substr(0, prefix.size()), prefix)) return std::nullopt;
    std::string_view digits = key.substr(prefix.size());
    const bool negative = signedNumber && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 10 || (digits.front() == '0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void ReadSpeechTexts(UTabSheet& sheet, const IniDocument& ini, const std::vector<ULabel*>& records) {
    for (auto& [key, value] : ini.Entries("speech")) {
        if (const auto index = SpeechKeyNumber(key, "label", false);
            index && static_cast<std::size_t>(*index) < records.size()) {
            records[static_cast<std::size_t>(*index)]->SpokenText = std::move(value);
        } else if (const auto group = SpeechKeyNumber(key, "group", true); group && sheet.GroupMap.count(*group)) {
            sheet.GroupNames[*group] = std::move(value);
        } else {
            sheet.StraySpeechKeys.push_back(key);
        }
    }
}

}  // namespace

bool SheetExists(const UTabSheet& sheet, const std::string& name) {
    const ui::PageControl* pages = sheet.GetPageControl();
    if (!pages) return false;
    for (int i = 0; i < pages->PageCount(); ++i)
        if (pages->Page(i) != &sheet && pages->Page(i)->Name() == name) return true;
    return false;
}

bool ReloadSheet(UTabSheet& sheet, const std::string& path, ui::Component& owner, const std::string& appDir) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) return false;
    try {
        const IniDocument ini = IniDocument::FromFileBytes(*bytes, path);
        if (SheetExists(sheet, SheetName(ini))) return false;
        {
            // A trial on a sheet of its own first: a file that stops loading
            // halfway must not take the place of a whole sheet.
            UTabSheet trial(nullptr);
            if (LoadSheet(trial, ini, path, trial, appDir) == 0) return false;
        }
        const ui::UpdateScope update(sheet);  // one repaint for the old labels and the new
        sheet.Empty();
        LoadSheet(sheet, ini, path, owner, appDir);
    } catch (...) {
        return false;
    }
    return true;
}

std::int32_t LoadSheet(UTabSheet& sheet, const std::string& path, ui::Component& owner, const std::string& appDir) {
    // One read of the file serves every key of the sheet.
    return LoadSheet(sheet, IniDocument::Load(path), path, owner, appDir);
}

std::int32_t LoadSheet(UTabSheet& sheet, const IniDocument& ini, const std::string& path, ui::Component& owner,
                       const std::string& appDir) {
    const std::string name = SheetName(ini);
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
    // The labels by record, only for a sheet with spoken texts.
    const bool speech = ini.KeyCount("speech") > 0;
    std::vector<ULabel*> byRecord;
    // A sheet whose load stops keeps what it got.
    for (std::int32_t i = 0; i < count; ++i) {
        auto* label = new ULabel(&owner, &sheet, sheet.SheetFont, sheet.NormalColor);
        if (speech) byRecord.push_back(label);
        const auto record = ini.Find("labels", "label" + std::to_string(i));
        if (!record && tooMany) throw Exception(messages::TooManyLabels(path, count, records));
        sheet.GroupMap[LoadFromRecord(*label, record ? std::string_view(*record) : std::string_view(kFailureRecord), appDir)].push_back(label);
    }
    // Read after the records: a file whose text stops at a character Shift_JIS
    // cannot hold (base/text_encoding.h) is then stopped at that record.
    // The scanning settings a sheet may set for itself; a value out of
    // range leaves the setting to decide.
    auto own = [&](const char* key, std::int32_t max) -> std::optional<std::int32_t> {
        const auto text = ini.Find("def", key);
        const std::optional<std::int32_t> value = text ? TryParseInteger(*text) : std::nullopt;
        return value && *value >= 0 && *value <= max ? value : std::nullopt;
    };
    if (const auto repeat = own("RepeatFire", 1)) sheet.RepeatFire = *repeat == 1;
    if (const auto fire = own("FireOnChoose", 1)) sheet.FireOnChoose = *fire == 1;
    sheet.ResumeAt = own("ResumeAt", 2);
    sheet.FirstItemWait = own("FirstItemWait", 100);
    sheet.PredictsKana = EqualsIgnoringAsciiCase(ini.ReadString("def", "Prediction", "en"), "ja");
    if (const auto ime = own("ImeOn", 1)) sheet.ImeOn = *ime == 1;
    ReadSpeechTexts(sheet, ini, byRecord);
    return count > 0 ? count : 0;
}

}  // namespace scankeys
