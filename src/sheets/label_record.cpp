/*
 * Turns the comma-separated text of a label record into values, into a ULabel, and back into
 * fields. SplitCommaText cuts the text, ReadLabelRecord converts the fields in order and stops at
 * the first that fails, and ParseLabelRecord and LoadFromRecord raise that failure only after the
 * reading is done. LabelRecordFields and JoinCommaText go the other way. Reader, writer and
 * position lookup share CommandExtrasOf, which keeps them agreed on what follows a command code.
 */
#include "sheets/label_record.h"

#include "base/errors.h"
#include "base/ini_file.h"
#include "base/integer_syntax.h"
#include "base/messages.h"
#include "base/text.h"

namespace scankeys {

// Its font size is 0, so LoadFromRecord leaves the font the label already has.
const char* const kFailureRecord = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73,0,10,10,300,50,0,1,0x12";  // 読み込み失敗

namespace {

// What separates the fields of a record besides commas: bytes 1 to 32.
bool IsFieldBlank(char c) { return c >= 0x01 && c <= 0x20; }

// Blanks and commas end an unquoted field; a quote opens a quoted one.
bool NeedsQuotes(const std::string& field) {
    // An empty field needs its quotes at the end of a text: "a," splits into one field, a,"" into
    // two. A quote further inside a field is plain text to the splitter and needs none.
    if (field.empty() || field.front() == '"') return true;
    for (const char c : field)
        if (IsFieldBlank(c) || c == ',') return true;
    return false;
}

}  // namespace

std::string SheetId(const IniDocument& file) { return file.ReadString("def", "ID", "noID"); }

// Files without an ID all get the name "SheetnoID", so LoadSheet refuses a second one on the same
// page control.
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
                // A quoted field may hold blanks and commas. If the closing quote is missing, the
                // field runs to the end of the text.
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
            // The field is empty when a comma stands here, so a,,b gives three fields with an
            // empty one in the middle.
            const std::size_t start = i;
            while (i < text.size() && text[i] != ',' && !IsFieldBlank(text[i])) ++i;
            field.assign(text.substr(start, i - start));
        }
        fields.push_back(std::move(field));
        skipBlanks();
        // At most one comma is taken per field, and none is required: blanks alone, or a closing
        // quote, also end a field. So a b gives two fields, just as a,b does.
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return fields;
}

std::string JoinCommaText(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) text += ',';
        if (!NeedsQuotes(fields[i])) {
            text += fields[i];
            continue;
        }
        text += '"';
        for (const char c : fields[i]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
    }
    return text;
}

std::optional<std::size_t> ExtraFieldOf(std::int32_t code, CommandExtra extra) {
    const auto extras = CommandExtrasOf(code);
    // For CmdLaunchAndLoad, kSheetFile is the second extra (i = 1), so its field is 9 + 1 = 10.
    for (std::size_t i = 0; i < extras.size(); ++i)
        if (extras[i] == extra) return kFirstExtraField + i;
    return std::nullopt;
}

std::optional<std::size_t> KeyDataFieldOf(std::int32_t kind, std::int32_t code) {
    // The code plays no part for these kinds, so callers pass CmdNone.
    if (kind == kMouseLabel || kind == kKeysLabel) return kKeyDataField;
    if (kind == kCommandLabel) return ExtraFieldOf(code, CommandExtra::kKeys);
    return std::nullopt;
}

std::string KeyDataText(std::uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

RecordText RecordText::FromShiftJis(std::string sjis) {
    RecordText text;
    text.sjis_ = std::move(sjis);
    return text;
}

RecordText RecordText::FromUtf8(std::string utf8) {
    RecordText text;
    // Converted before the move below empties utf8. Equality compares both members, so this text
    // differs from one made by FromShiftJis even when their Shift_JIS bytes are the same.
    text.sjis_ = Utf8ToCp932(utf8);
    text.utf8_ = std::move(utf8);
    return text;
}

std::string RecordText::Utf8() const { return utf8_ ? *utf8_ : Cp932ToUtf8(sjis_); }

void RecordReading::RaiseAnyError() const {
    if (error) std::rethrow_exception(error);
}

RecordReading ReadLabelRecord(std::string_view record) {
    RecordReading reading;
    LabelRecord& r = reading.record;
    std::vector<std::string> fields = SplitCommaText(record);
    // Each read gives its field, or notes why not and stops the reading.
    auto present = [&](std::size_t i) {
        // Fields are asked for in rising order and reading stops at the first failure, so
        // everything below failedField has been read. Has() relies on this.
        if (i < fields.size()) return true;
        reading.failedField = i;
        reading.error = std::make_exception_ptr(EStringListError(messages::ListIndexOutOfBounds(static_cast<int>(i))));
        return false;
    };
    auto textAt = [&](std::size_t i, std::string& into) {
        if (!present(i)) return false;
        into = std::move(fields[i]);  // each field is read once
        return true;
    };
    auto numberAt = [&](std::size_t i, std::int32_t& into) {
        if (!present(i)) return false;
        const auto value = TryParseInteger(fields[i]);
        if (!value) {
            reading.failedField = i;
            reading.error = std::make_exception_ptr(NotAnIntegerError(fields[i]));
            return false;
        }
        into = *value;
        return true;
    };
    auto keyDataFrom = [&](std::size_t from) {
        // A record that ends before `from` simply has no key data; that is no failure.
        for (std::size_t i = from; i < fields.size(); ++i) {
            std::int32_t value = 0;
            if (!numberAt(i, value)) return false;
            // Keeps the low 8 bits without a range check: 321 is stored as 65, and -1 as 255.
            r.keyData.push_back(static_cast<std::uint8_t>(value));
        }
        return true;
    };
    auto recordTextAt = [&](std::size_t i, RecordText& into) {
        std::string sjis;
        if (!textAt(i, sjis)) return false;
        into = RecordText::FromShiftJis(std::move(sjis));
        return true;
    };

    // The || chain reads in field order and stops at the first failure; fields after it keep their
    // defaults.
    if (!recordTextAt(kCaptionField, r.caption) || !numberAt(kGroupField, r.group) || !numberAt(kLeftField, r.left) ||
        !numberAt(kTopField, r.top) || !numberAt(kWidthField, r.width) || !numberAt(kHeightField, r.height) ||
        !numberAt(kFontSizeField, r.fontSize) || !numberAt(kKindField, r.kind))
        return reading;
    if (r.kind != kCommandLabel) {
        // The result can be dropped, since a failure is already noted in `reading`.
        if (const auto from = KeyDataFieldOf(r.kind, CmdNone)) keyDataFrom(*from);
        return reading;
    }
    if (!numberAt(kCommandCodeField, r.commandCode)) return reading;
    std::size_t at = kFirstExtraField;
    for (const CommandExtra extra : CommandExtrasOf(r.commandCode)) {
        bool read = false;
        switch (extra) {
            case CommandExtra::kKeys: read = keyDataFrom(at); break;
            case CommandExtra::kCommandLine: read = textAt(at, r.commandLine); break;
            case CommandExtra::kSheetFile: read = textAt(at, r.sheetFile); break;
            case CommandExtra::kText: read = recordTextAt(at, r.text); break;
            case CommandExtra::kPredictionSlot: read = numberAt(at, r.predictionSlot); break;
        }
        // Leaves the loop, not the switch, so no later extra overwrites the failure noted first.
        if (!read) break;
        // Moves in step with the table, so each extra is read from the position ExtraFieldOf gives
        // for it.
        ++at;
    }
    return reading;
}

LabelRecord ParseLabelRecord(std::string_view record) {
    RecordReading reading = ReadLabelRecord(record);
    // Raised before the record is handed over, so a caller never gets a partly read one.
    reading.RaiseAnyError();
    return std::move(reading.record);
}

std::vector<std::string> LabelRecordFields(const LabelRecord& r) {
    std::vector<std::string> fields = {r.caption.ShiftJis(),     std::to_string(r.group),  std::to_string(r.left),
                                       std::to_string(r.top),    std::to_string(r.width),  std::to_string(r.height),
                                       std::to_string(r.fontSize), std::to_string(r.kind)};
    auto keyData = [&] {
        for (const std::uint8_t byte : r.keyData) fields.push_back(KeyDataText(byte));
    };
    if (r.kind != kCommandLabel) {
        // Only whether there is a position matters here. For a kind without key data, bytes left
        // in the value are not written.
        if (KeyDataFieldOf(r.kind, CmdNone)) keyData();
        return fields;
    }
    fields.push_back(std::to_string(r.commandCode));
    // Same table and order as in ReadLabelRecord; an extra written out of turn would be read back
    // as another.
    for (const CommandExtra extra : CommandExtrasOf(r.commandCode)) {
        switch (extra) {
            case CommandExtra::kKeys: keyData(); break;
            case CommandExtra::kCommandLine: fields.push_back(r.commandLine); break;
            case CommandExtra::kSheetFile: fields.push_back(r.sheetFile); break;
            case CommandExtra::kText: fields.push_back(r.text.ShiftJis()); break;
            case CommandExtra::kPredictionSlot: fields.push_back(std::to_string(r.predictionSlot)); break;
        }
    }
    return fields;
}

std::int32_t LoadFromRecord(ULabel& label, std::string_view record, const std::string& appDir) {
    label.CommandHandler = nullptr;
    RecordReading reading = ReadLabelRecord(record);
    LabelRecord& r = reading.record;
    // What read before a failing field is set all the same.
    if (reading.Has(kCaptionField)) label.SetCaption(r.caption.ShiftJis());
    // The four bounds are set together or not at all: a record that fails at its width leaves the
    // label's place unchanged too.
    if (reading.Has(kHeightField)) label.SetBounds(r.left, r.top, r.width, r.height);
    if (reading.Has(kFontSizeField) && r.fontSize > 0) {
        ui::Font font = label.GetFont();
        font.size = r.fontSize;
        label.SetFont(font);
    }
    if (reading.Has(kKindField)) label.LabelKind = r.kind;
    // Done even after a failure: key data 65,66,x leaves the label with the two bytes before the
    // x, and a record without key data empties it.
    label.KeyData = std::move(r.keyData);
    if (r.kind == kCommandLabel && reading.Has(kCommandCodeField)) {
        label.CommandCode = r.commandCode;
        // True only if the command has this extra and it was read; otherwise the label's member
        // keeps its value.
        auto has = [&](CommandExtra extra) {
            const auto at = ExtraFieldOf(r.commandCode, extra);
            return at && reading.Has(*at);
        };
        if (has(CommandExtra::kCommandLine)) label.CommandLine = std::move(r.commandLine);
        // No separator is put in between, so appDir has to end with its own.
        if (has(CommandExtra::kSheetFile)) label.SheetFile = appDir + r.sheetFile;
        if (has(CommandExtra::kText)) label.Text = r.text.ShiftJis();
        if (has(CommandExtra::kPredictionSlot)) label.PredictionSlot = r.predictionSlot;
    }
    // Last, so that the label keeps what was read. The group is then not returned, and LoadSheet
    // adds the label to no group.
    reading.RaiseAnyError();
    return r.group;
}

}  // namespace scankeys
