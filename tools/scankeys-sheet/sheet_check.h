#pragma once
// Loads label data files with the program's own loading code, as the
// start-up sheets are loaded, and reports what became of each.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/graphics.h"

namespace scankeys::tool {

struct LabelReport {
    int index = 0;
    std::string caption;  // texts here are Shift_JIS
    ui::Rect bounds;
    int fontSize = 0;
    std::int32_t kind = 0;
    std::vector<std::uint8_t> keyData;
    std::int32_t commandCode = 0;
    std::string commandLine, sheetFile;
};

struct SheetReport {
    std::string file;
    std::string status;  // "loaded", "refused" or "error"
    std::string refusal;  // why a sheet was refused
    std::string id, name, caption;
    std::int32_t labelNum = 0;
    ui::Font font;
    ui::Color hiColor = 0, normalColor = 0;
    std::vector<std::pair<std::int32_t, std::vector<int>>> groups;
    std::vector<LabelReport> labels;
    std::optional<std::string> error;  // as the error display shows it
    std::optional<int> errorLabel;     // the record that caused it
};

// Files are Shift_JIS paths; appDir ends with its separator.
std::vector<SheetReport> CheckSheets(const std::vector<std::string>& files, const std::string& appDir);

// 0 when every file loaded, 1 when one had an error, 2 when one was refused.
int ExitStatus(const std::vector<SheetReport>& reports);

std::string ReportText(const std::vector<SheetReport>& reports);
std::string ReportJson(const std::vector<SheetReport>& reports);

}  // namespace scankeys::tool
