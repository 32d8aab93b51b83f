#pragma once
// What a label data file says beyond its section def's plain settings: the
// sheet's name, and the comma-separated label record, as text and as a value.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/ulabel.h"
#include "sheets/command_codes.h"

namespace scankeys {

class IniDocument;

// The file's ID (key ID of section def; "noID" when it has none), and the
// name of its sheet, "Sheet" followed by the ID: no two loaded sheets share one.
std::string SheetId(const IniDocument& file);
std::string SheetName(const IniDocument& file);

// The record that stands in for every missing label key.
extern const char* const kFailureRecord;

// Splits on the Shift_JIS bytes: blanks (0x01-0x20) and commas separate
// fields, a field may be quoted with doubled quotes inside, a comma at the
// very end adds no field, an empty or blank text has none.
std::vector<std::string> SplitCommaText(std::string_view text);
// The fields as one text that SplitCommaText cuts into them again: quoted
// where a blank, a comma or a leading quote would cut or change one.
std::string JoinCommaText(const std::vector<std::string>& fields);

// The positions of a record's fields. After the kind, a mouse or keys
// label's key data run to the end; a command label's code follows it, then
// the extras its code has (CommandExtrasOf), one field each.
constexpr std::size_t kCaptionField = 0, kGroupField = 1, kLeftField = 2, kTopField = 3, kWidthField = 4,
                      kHeightField = 5, kFontSizeField = 6, kKindField = 7;
constexpr std::size_t kKeyDataField = 8, kCommandCodeField = 8, kFirstExtraField = 9;

// Where a command's record holds `extra`; nothing when it holds none.
std::optional<std::size_t> ExtraFieldOf(std::int32_t code, CommandExtra extra);
// Where a record of this kind and command code has its key data begin;
// nothing when it has none.
std::optional<std::size_t> KeyDataFieldOf(std::int32_t kind, std::int32_t code);
// A key-data byte as records write it: "0x41".
std::string KeyDataText(std::uint8_t byte);

// A text of a record. Its Shift_JIS bytes are what the label shows and
// types, exactly as read: code page 932 does not come back byte for byte from
// Unicode (bytes it has no character for read as U+FFFD, and some characters
// have two codes), so the UTF-8 form is made from them when asked for, and
// kept beside them only for a text that came as UTF-8.
class RecordText {
public:
    RecordText() = default;
    static RecordText FromShiftJis(std::string sjis);
    // Characters Shift_JIS cannot hold are "?" in ShiftJis() and themselves in Utf8().
    static RecordText FromUtf8(std::string utf8);

    const std::string& ShiftJis() const { return sjis_; }
    std::string Utf8() const;

    bool operator==(const RecordText&) const = default;

private:
    std::string sjis_;
    std::optional<std::string> utf8_;
};

// A label record as values. A field the kind or command does not have
// stays as it is here.
struct LabelRecord {
    RecordText caption;
    std::int32_t group = 0;
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::int32_t fontSize = 0;  // points; 0 or less: the sheet's font size
    std::int32_t kind = kMouseLabel;
    std::vector<std::uint8_t> keyData;  // each field's low 8 bits
    std::int32_t commandCode = CmdNone;
    std::string commandLine;  // Shift_JIS, as written
    std::string sheetFile;    // Shift_JIS, relative to the application folder
    RecordText text;          // what a text label types or a say label says
    std::int32_t predictionSlot = 0;

    bool operator==(const LabelRecord&) const = default;
};

// A record read field by field up to the first that fails: `record` holds
// every field before failedField (of key data, the bytes before it), and
// `error` is that field's EConvertError (not a number) or EStringListError
// (missing). Fields the kind or command does not read are not looked at.
struct RecordReading {
    LabelRecord record;
    std::size_t failedField = std::string::npos;  // npos: none failed
    std::exception_ptr error;

    bool Has(std::size_t field) const { return field < failedField; }
    void RaiseAnyError() const;
};
RecordReading ReadLabelRecord(std::string_view record);
// The record's value, or its first failing field's error.
LabelRecord ParseLabelRecord(std::string_view record);
// The fields of the value as ReadLabelRecord reads them back: numbers in
// decimal, key data as KeyDataText writes them.
std::vector<std::string> LabelRecordFields(const LabelRecord& record);

// Fills the label from its record and returns the record's group number.
// Raises EConvertError for a field that is not a number and EStringListError
// for a field the record does not have; what was set before stays set.
// File names in the record are appended to appDir unchanged.
std::int32_t LoadFromRecord(ULabel& label, std::string_view record, const std::string& appDir);

}  // namespace scankeys
