#pragma once
// What a label data file says beyond its section def's plain settings: the
// sheet's name, and the comma-separated label record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scankeys {

class IniDocument;
class ULabel;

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

// Fills the label from its record and returns the record's group number.
// Raises EConvertError for a field that is not a number and EStringListError
// for a field the record does not have; what was set before stays set.
// File names in the record are appended to appDir unchanged.
std::int32_t LoadFromRecord(ULabel& label, std::string_view record, const std::string& appDir);

}  // namespace scankeys
