#pragma once
// scankeys-sheet optimize: a new label data file for one sheet, arranged so
// that a text costs fewer ticks.

#include <iosfwd>
#include <optional>
#include <string>

namespace scankeys::tool {

// Paths are Shift_JIS; appDir ends with its separator; sheetFile is one of
// the folder's start-up sheets. Writes outFile and prints the cost before and
// after. outFile is never the settings file nor a label data file the
// program reads, and an existing file only with `force`. Exit status as
// `cost`, and 2 for a sheet that is not a start-up sheet of the folder or a
// file that may not or cannot be written. How the search goes is written to
// err as it goes; with `seconds` the search for an arrangement stops then,
// with the best one found (the measures before and after take their time).
int RunOptimize(const std::string& appDir, const std::string& textFile, const std::string& sheetFile,
                const std::string& outFile, std::ostream& out, std::ostream& err, bool force = false,
                std::optional<double> seconds = std::nullopt);

}  // namespace scankeys::tool
