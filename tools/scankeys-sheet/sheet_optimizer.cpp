#include "sheet_optimizer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>

namespace scankeys::tool {
namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max() / 4;

// The sheet alone, every label firing a mark of its own slot.
ScanModel SlotModel(const ScanModel& model, int sheet, std::vector<std::pair<int, int>>& slots) {
    ScanModel alone = model;  // its settings
    alone.sheets.clear();
    alone.actions.clear();
    alone.typings.clear();
    alone.captions.clear();
    alone.labelSheet.clear();
    alone.labelRecord.clear();
    alone.startPages = 1;
    alone.activePage = 0;
    alone.startCursors = {model.startCursors.at(static_cast<std::size_t>(sheet))};
    ModelSheet copy = model.sheets[static_cast<std::size_t>(sheet)];
    for (std::size_t g = 0; g < copy.groups.size(); ++g) {
        for (std::size_t i = 0; i < copy.groups[g].size(); ++i) {
            const auto slot = static_cast<int>(slots.size());
            slots.emplace_back(static_cast<int>(g), static_cast<int>(i));
            alone.actions.emplace_back();  // the firing itself tells the slot
            alone.typings.emplace_back();
            alone.captions.emplace_back();
            alone.labelSheet.push_back(0);
            alone.labelRecord.push_back(slot);
            copy.groups[g][i] = slot;
        }
    }
    alone.sheets.push_back(std::move(copy));
    return alone;
}

// Ticks from `from` to the first firing of each slot, breadth first.
std::vector<std::int64_t> Reach(const ScanModel& alone, const TypingState& from, std::size_t slotCount) {
    std::vector<std::int64_t> cost(slotCount, kNever);
    std::unordered_set<std::string> seen{from.Key()};
    std::vector<TypingState> frontier{from}, next;
    std::size_t found = 0;
    std::u32string typed;
    for (std::int64_t ticks = 1; !frontier.empty() && found < slotCount; ++ticks) {
        next.clear();
        for (const TypingState& state : frontier) {
            for (int input = 0; input < InputCount(alone); ++input) {
                TypingState after = state;
                typed.clear();
                int fired = -1;
                Tick(alone, after, input, typed, fired);
                if (fired >= 0) {
                    if (cost[static_cast<std::size_t>(fired)] == kNever) {
                        cost[static_cast<std::size_t>(fired)] = ticks;
                        ++found;
                    }
                } else if (seen.insert(after.Key()).second) {
                    next.push_back(after);
                }
            }
        }
        frontier.swap(next);
    }
    return cost;
}

// Minimal congruential generator: the same sequence on every platform.
class Random {
public:
    std::uint32_t Below(std::uint32_t n) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state_ >> 33) % n);
    }

private:
    std::uint64_t state_ = 0x5CA11AB1Eull;
};

}  // namespace

std::optional<SlotCosts> MeasureSlots(const ScanModel& model, int sheet, const SearchBudget& budget) {
    std::vector<std::pair<int, int>> slots;
    const ScanModel alone = SlotModel(model, sheet, slots);
    SlotCosts costs;
    costs.fromStart = Reach(alone, StartState(alone), slots.size());
    std::size_t measured = 0;
    for (const auto& [group, item] : slots) {
        if (budget.Over()) return std::nullopt;
        if (budget.progress && ++measured % 50 == 0)
            budget.progress("measured the ticks from " + std::to_string(measured) + " of " + std::to_string(slots.size()) +
                            " places");
        // Chosen, and then fired by a press: the state that firing leaves.
        TypingState fired = StartState(alone);
        fired.scanner.ScanMode = ItemSelected;
        ScanPage& cursor = *fired.scanner.CursorOf(0);
        cursor.CurrentGroup = group;
        cursor.ItemIndex = item;
        std::u32string typed;
        int label = -1;
        Tick(alone, fired, alone.scan.ScanMethod == StepScan ? 2 : 1, typed, label);
        costs.between.push_back(Reach(alone, fired, slots.size()));
    }
    return costs;
}

Arrangement OptimiseArrangement(const ScanModel& model, int sheet, const std::u32string& text,
                                const std::vector<LabelSize>& sizes, const std::vector<bool>& fixed,
                                const SearchBudget& budget) {
    const Arrangement original = model.sheets.at(static_cast<std::size_t>(sheet)).groups;
    // Labels are numbered here by their slot in the original arrangement.
    std::vector<int> labelOf, groupOfSlot;
    for (std::size_t g = 0; g < original.size(); ++g)
        for (int label : original[g]) {
            labelOf.push_back(label);
            groupOfSlot.push_back(static_cast<int>(g));
        }
    const std::size_t n = labelOf.size();
    if (n < 2) return original;

    // Which label types each character alone, without locks; the first one.
    // Through the IME: which makes each kana alone, and which types each
    // letter, for the kana that are spelt.
    std::map<char32_t, std::size_t> typer;
    std::map<char, std::size_t> letterTyper;
    const bool kana = std::any_of(text.begin(), text.end(), MadeByIme);
    for (std::size_t k = 0; k < n; ++k) {
        const auto label = static_cast<std::size_t>(labelOf[k]);
        const LabelAction& action = model.actions[label];
        const std::optional<std::u32string>& plain = model.typings[label][0];
        if (!kana) {
            if (plain && plain->size() == 1) typer.emplace((*plain)[0], k);
            continue;
        }
        ImeComposition ime = ImeComposition::On();
        std::u32string made;
        if (action.kind != LabelAction::kKeys || !TypeThroughIme(action, 0, ime, made)) continue;
        if (made.size() == 1 && ime.Pending().empty()) typer.emplace(made[0], k);
        if (plain && plain->size() == 1 && (*plain)[0] >= U'a' && (*plain)[0] <= U'z')
            letterTyper.emplace(static_cast<char>((*plain)[0]), k);
    }
    // The labels the text fires, in order; n for a character none types.
    std::vector<std::size_t> fired;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto it = typer.find(text[i]);
        if (it != typer.end() || !kana) {
            fired.push_back(it == typer.end() ? n : it->second);
            continue;
        }
        // Spelt: っ by what its doubling takes from the next kana's spelling.
        auto romaji = RomajiFor(text.substr(i, 1));
        if (text[i] == U'っ' && i + 1 < text.size()) {
            const auto both = RomajiFor(text.substr(i, 2)), next = RomajiFor(text.substr(i + 1, 1));
            if (both && next) romaji = both->substr(0, both->size() - next->size());
        }
        bool spelt = romaji.has_value();
        for (char c : romaji.value_or("")) spelt = spelt && letterTyper.count(c);
        if (!spelt) {
            fired.push_back(n);
            continue;
        }
        for (char c : *romaji) fired.push_back(letterTyper.at(c));
    }
    // How often each label follows another in the text, and starts a run.
    std::vector<std::vector<std::int64_t>> follows(n, std::vector<std::int64_t>(n, 0));
    std::vector<std::int64_t> starts(n, 0);
    std::size_t previous = n;
    for (const std::size_t k : fired) {
        if (k < n) {
            if (previous < n) {
                ++follows[previous][k];
            } else {
                ++starts[k];
            }
        }
        previous = k;
    }

    // Only the labels that follow one another in the text change a swap's
    // worth: each label's neighbours, either way.
    std::vector<std::vector<std::size_t>> neighbours(n);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t k = 0; k < n; ++k)
            if (k != a && (follows[a][k] != 0 || follows[k][a] != 0)) neighbours[a].push_back(k);
    std::vector<std::vector<std::size_t>> followers(n);  // k with follows[a][k] != 0
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t k = 0; k < n; ++k)
            if (follows[a][k] != 0) followers[a].push_back(k);

    if (budget.progress) budget.progress("measuring the ticks between the sheet's " + std::to_string(n) + " places");
    const std::optional<SlotCosts> measured = MeasureSlots(model, sheet, budget);
    if (!measured) {
        if (budget.progress) budget.progress("out of time before the places were measured: the sheet stays as it is");
        return original;
    }
    const SlotCosts& slots = *measured;
    std::vector<std::size_t> at(n);  // label (by original slot) -> its slot now
    for (std::size_t k = 0; k < n; ++k) at[k] = k;
    auto size = [&](std::size_t k) { return sizes[static_cast<std::size_t>(labelOf[k])]; };
    auto movable = [&](std::size_t a, std::size_t b) {
        if (fixed[static_cast<std::size_t>(labelOf[a])] || fixed[static_cast<std::size_t>(labelOf[b])]) return false;
        return size(a) == size(b) || groupOfSlot[at[a]] == groupOfSlot[at[b]];
    };
    const auto& C = slots.between;
    // What swapping the slots of a and b changes in the total.
    std::vector<std::uint64_t> seen(n, 0);
    std::uint64_t visit = 0;
    auto delta = [&](std::size_t a, std::size_t b) {
        const std::size_t p = at[a], q = at[b];
        std::int64_t d = (starts[a] - starts[b]) * (slots.fromStart[q] - slots.fromStart[p]);
        // Every other label whose term is not 0 is a neighbour of a or of b.
        ++visit;
        for (const std::size_t ab : {a, b}) {
            for (const std::size_t k : neighbours[ab]) {
                if (k == a || k == b || seen[k] == visit) continue;
                seen[k] = visit;
                const std::size_t r = at[k];
                d += (follows[a][k] - follows[b][k]) * (C[q][r] - C[p][r]);
                d += (follows[k][a] - follows[k][b]) * (C[r][q] - C[r][p]);
            }
        }
        d += follows[a][a] * (C[q][q] - C[p][p]) + follows[b][b] * (C[p][p] - C[q][q]);
        d += follows[a][b] * (C[q][p] - C[p][q]) + follows[b][a] * (C[p][q] - C[q][p]);
        return d;
    };
    auto total = [&] {
        std::int64_t t = 0;
        for (std::size_t a = 0; a < n; ++a) {
            t += starts[a] * slots.fromStart[at[a]];
            for (const std::size_t b : followers[a]) t += follows[a][b] * C[at[a]][at[b]];
        }
        return t;
    };
    // False when the budget ran out on the way down: `at` is then worse
    // than where it started, or no better.
    auto descend = [&] {
        for (bool improved = true; improved;) {
            improved = false;
            for (std::size_t a = 0; a < n; ++a) {
                if (budget.Over()) return false;
                for (std::size_t b = a + 1; b < n; ++b)
                    if (movable(a, b) && delta(a, b) < 0) {
                        std::swap(at[a], at[b]);
                        improved = true;
                    }
            }
        }
        return true;
    };

    // Iterated local search: descend, shake a few labels, keep what is better.
    const std::int64_t startTotal = total();
    std::vector<std::size_t> best = at;
    std::int64_t bestTotal = startTotal;
    // Stopped on the way down, the descent still only ever swapped for less.
    descend();
    if (const std::int64_t t = total(); t < bestTotal) {
        bestTotal = t;
        best = at;
    }
    Random random;
    constexpr int kRounds = 200, kShake = 4;
    for (int round = 0; round < kRounds && !budget.Over(); ++round) {
        if (budget.progress && round % 20 == 0)
            budget.progress("round " + std::to_string(round) + " of " + std::to_string(kRounds) + ": " +
                            std::to_string(bestTotal) + " ticks by the places' measure (" + std::to_string(startTotal) +
                            " as the sheet is)");
        for (int s = 0; s < kShake; ++s) {
            const std::size_t a = random.Below(static_cast<std::uint32_t>(n)), b = random.Below(static_cast<std::uint32_t>(n));
            if (a != b && movable(a, b)) std::swap(at[a], at[b]);
        }
        if (!descend()) break;  // half-way down: not a finished round
        if (const std::int64_t t = total(); t < bestTotal) {
            bestTotal = t;
            best = at;
        } else {
            at = best;
        }
    }
    if (budget.progress)
        budget.progress(std::string(budget.Over() ? "out of time" : "done") + ": " + std::to_string(bestTotal) +
                        " ticks by the places' measure (" + std::to_string(startTotal) + " as the sheet is)");

    Arrangement arranged = original;
    for (std::size_t k = 0; k < n; ++k) {
        // Slot numbers run group by group, in record order.
        std::size_t slot = best[k];
        std::size_t g = 0;
        while (slot >= arranged[g].size()) slot -= arranged[g++].size();
        arranged[g][slot] = labelOf[k];
    }
    return arranged;
}

}  // namespace scankeys::tool
