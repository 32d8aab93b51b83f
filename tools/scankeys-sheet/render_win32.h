#pragma once
// scankeys-sheet render (Windows): a sheet as the panel paints it, saved as a
// PNG picture; with a text, each label coloured by its share of the cost.

#include <iosfwd>
#include <string>

namespace scankeys::tool {

// Paths are Shift_JIS; appDir ends with its separator. heatText: a UTF-8 text
// file, or "" for the sheet's own colours. Exit status 0, or 2 when a file
// cannot be read or written, the sheet does not load, or (with a text) it is
// not a start-up sheet of the folder; 1 when the text has untypable characters.
int RunRender(const std::string& appDir, const std::string& sheetFile, const std::string& outFile,
              const std::string& heatText, std::ostream& out, std::ostream& err);

}  // namespace scankeys::tool
