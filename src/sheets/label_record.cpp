#include "sheets/label_record.h"

#include "base/errors.h"
#include "base/ini_file.h"
#include "base/integer_syntax.h"
#include "base/messages.h"
#include "labels/ulabel.h"
#include "sheets/command_codes.h"

namespace scankeys {

const char* const kFailureRecord = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73,0,10,10,300,50,0,1,0x12";  // 読み込み失敗

namespace {

// What separates the fields of a record besides commas: bytes 1 to 32.
bool IsFieldBlank(char c) { return c >= 0x01 && c <= 0x20; }

class Fields {
public:
    explicit Fields(std::vector<std::string> fields) : fields_(std::move(fields)) {}
    std::size_t Count() const { return fields_.size(); }
    const std::string& Text(std::size_t i) const {
        if (i >= fields_.size()) throw EStringListError(messages::ListIndexOutOfBounds(static_cast<int>(i)));
        return fields_[i];
    }
    std::int32_t Number(std::size_t i) const { return ParseInteger(Text(i)); }

private:
    std::vector<std::string> fields_;
};

}  // namespace

std::string SheetId(const IniDocument& file) { return file.ReadString("def", "ID", "noID"); }

std::string SheetName(const IniDocument& file) { return "Sheet" + SheetId(file); }

std::vector<std::string> SplitCommaText(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && IsFieldBlank(text[i])) ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        std::string field;
        if (text[i] == '"') {
            // No second byte of a Shift_JIS character is a quote or a blank,
            // so the scan byte by byte steps over them whole.
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    field += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    ++i;  // the closing quote
                    break;
                }
            }
        } else {
            const std::size_t start = i;
            while (i < text.size() && text[i] != ',' && !IsFieldBlank(text[i])) ++i;
            field.assign(text.substr(start, i - start));
        }
        fields.push_back(std::move(field));
        skipBlanks();
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return fields;
}

std::int32_t LoadFromRecord(ULabel& label, std::string_view record, const std::string& appDir) {
    label.KeyData.clear();
    label.CommandHandler = nullptr;
    const Fields f(SplitCommaText(record));
    label.SetCaption(f.Text(0));
    const std::int32_t group = f.Number(1);
    const std::int32_t left = f.Number(2), top = f.Number(3), width = f.Number(4), height = f.Number(5);
    label.SetBounds(left, top, width, height);
    if (const std::int32_t size = f.Number(6); size > 0) {
        ui::Font font = label.GetFont();
        font.size = size;
        label.SetFont(font);
    }
    label.LabelKind = f.Number(7);
    auto appendKeyData = [&](std::size_t from) {
        for (std::size_t i = from; i < f.Count(); ++i) label.KeyData.push_back(static_cast<std::uint8_t>(f.Number(i)));
    };
    switch (label.LabelKind) {
        case kMouseLabel:
        case kKeysLabel: appendKeyData(8); break;
        case kCommandLabel:
            label.CommandCode = f.Number(8);
            switch (label.CommandCode) {
                case CmdShiftKeys:
                case CmdCtrlKeys:
                case CmdAltKeys: appendKeyData(9); break;
                case CmdLaunchAndLoad:
                    label.CommandLine = f.Text(9);
                    label.SheetFile = appDir + f.Text(10);
                    break;
                case CmdLaunch: label.CommandLine = f.Text(9); break;
                case CmdLoadSheet: label.SheetFile = appDir + f.Text(9); break;
                case CmdTypeText:
                case CmdSayText: label.Text = f.Text(9); break;
                case CmdPredict: label.PredictionSlot = f.Number(9); break;
                default: break;
            }
            break;
        default: break;
    }
    return group;
}

}  // namespace scankeys
