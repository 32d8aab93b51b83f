#pragma once
// A cheaper arrangement of one sheet's labels for a text: labels move only to
// places of their own size, or to another record position within their group.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scan_model.h"

namespace scankeys::tool {

// A label's size, which decides the places it may take.
struct LabelSize {
    int width, height;
    bool operator==(const LabelSize&) const = default;
};

// The sheet's groups (in scanning order), each the label numbers in record
// order.
using Arrangement = std::vector<std::vector<int>>;

// How long a search may take, and who hears how it goes.
struct SearchBudget {
    // Lines for a person, as the search goes; none when empty.
    std::function<void(const std::string&)> progress;
    // When it passes, the search stops with the best arrangement found.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool Over() const { return deadline && std::chrono::steady_clock::now() >= *deadline; }
};

// Ticks from having just fired the label in one slot (a group and a record
// position within it) to firing the label in another, for every pair, and
// from the sheet's start; on the sheet alone, by the scanner model.
struct SlotCosts {
    std::vector<std::vector<std::int64_t>> between;  // [from][to], slots numbered group by group
    std::vector<std::int64_t> fromStart;
};
// Nothing when the budget runs out first.
std::optional<SlotCosts> MeasureSlots(const ScanModel& model, int sheet, const SearchBudget& budget = {});

// An arrangement of the sheet that costs less for the text than the one it
// has, by the slot costs, or the one it has. `fixed` labels stay where they
// are. Deterministic when it has no deadline: the same input gives the same
// arrangement.
Arrangement OptimiseArrangement(const ScanModel& model, int sheet, const std::u32string& text,
                                const std::vector<LabelSize>& sizes, const std::vector<bool>& fixed,
                                const SearchBudget& budget = {});

}  // namespace scankeys::tool
