#pragma once
// The comma-separated label record of a label data file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scankeys {

class ULabel;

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
