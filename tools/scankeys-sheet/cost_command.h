#pragma once
// scankeys-sheet cost: what typing a text costs on the sheets of an
// application folder.

#include <iosfwd>
#include <optional>
#include <string>

#include "typing_cost.h"

namespace scankeys::tool {

// What the program types when the switch follows the pattern (one state a
// tick), read off what the simulated program sends: its keys through an IME
// model that the panel's own IME state turns on and off; nothing when a key
// typed no text, or romaji is left unmade at the end. The prediction labels
// start from no user's words, and learn as they go only with `learn`.
std::optional<std::u32string> ReplayTyping(const std::string& appDir, const std::string& pattern, bool learn = false);

// appDir and textFile are Shift_JIS paths; appDir ends with its separator.
// Exit status: 0 all typed, 1 some characters untypable, 2 the text is not
// UTF-8 (or cannot be read), 3 no way to type it was found or its replay
// through the program typed something else.
// Prediction labels offer the dictionary's words alone, or with `learn` the
// user's words too, learned as the text goes.
int RunCost(const std::string& appDir, const std::string& textFile, bool json, bool withPattern, std::ostream& out,
            std::ostream& err, bool learn = false);

}  // namespace scankeys::tool
