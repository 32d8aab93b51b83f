#include "typing_cost.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>

#include "text/keyboard_jp109.h"

namespace scankeys::tool {
namespace {

constexpr std::int64_t kUnreached = std::numeric_limits<std::int64_t>::max();

// A firing that types the next `length` characters of the text.
struct Terminal {
    std::size_t length;
    int label;            // the label whose firing types it
    TypingState state;      // right after the firing
    std::int64_t cost;    // ticks from the cheapest source's cost
    std::size_t source;   // which source the way starts from
    std::string inputs;   // its ticks, the firing tick last
};

struct Source {
    TypingState state;
    std::int64_t cost;  // relative: the cheapest source has 0
};

// The states a text passes through, each numbered once, with what a tick of
// each input does to it: a text goes through the same states again and
// again, so each tick is worked out once. Every state here has the same
// settings: the keys leave them out, and a state is made again from its key
// on a state with those settings.
class StateGraph {
public:
    struct Step {
        std::int32_t next = -1;     // the state after the tick; -1: the model does not follow it
        std::uint32_t typed = 0;    // what it typed, in Typed(); 0: nothing
        int fired = -1;             // the label it fired last
    };

    explicit StateGraph(const ScanModel& model)
        : model_(model), inputs_(static_cast<std::size_t>(InputCount(model))), scratch_(StartState(model)) {
        Clear();
    }

    std::size_t size() const { return keyAt_.size(); }
    std::size_t Inputs() const { return inputs_; }

    void Clear() {
        keys_.clear();
        keyAt_.clear();
        hashes_.clear();
        steps_.clear();
        stepped_.clear();
        slots_.assign(1024, 0);
        texts_.assign(1, std::u32string());
        textIds_.clear();
    }

    std::uint32_t Intern(const TypingState& state) {
        key_.clear();
        {
            KeyWriter writer(key_, false);
            state.AppendKey(writer);
        }
        return Intern(key_);
    }

    TypingState State(std::uint32_t id) {
        TypingState state = scratch_;
        KeyReader reader(KeyOf(id), 0, false);
        state.RestoreKey(reader);
        return state;
    }

    // Its ticks, one for each input, worked out on the first ask.
    void StepsOf(std::uint32_t id, Step* out) {
        if (!stepped_[id]) {
            const TypingState from = State(id);
            std::u32string typed;
            for (std::size_t input = 0; input < inputs_; ++input) {
                TypingState next = from;
                typed.clear();
                Step step;
                if (Tick(model_, next, static_cast<int>(input), typed, step.fired)) {
                    step.next = static_cast<std::int32_t>(Intern(next));
                    step.typed = TextId(typed);
                }
                steps_[id * inputs_ + input] = step;
            }
            stepped_[id] = true;
        }
        std::copy_n(steps_.begin() + static_cast<std::ptrdiff_t>(id * inputs_), inputs_, out);
    }

    const std::u32string& Typed(std::uint32_t text) const { return texts_[text]; }

private:
    std::string_view KeyOf(std::uint32_t id) const {
        const std::size_t at = keyAt_[id], end = id + 1 < keyAt_.size() ? keyAt_[id + 1] : keys_.size();
        return std::string_view(keys_).substr(at, end - at);
    }

    std::uint32_t Intern(std::string_view key) {
        const std::size_t h = std::hash<std::string_view>{}(key);
        std::size_t mask = slots_.size() - 1;
        std::size_t slot = h & mask;
        for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
            const std::uint32_t candidate = slots_[slot] - 1;
            if (hashes_[candidate] == h && KeyOf(candidate) == key) return candidate;
        }
        const auto id = static_cast<std::uint32_t>(keyAt_.size());
        keyAt_.push_back(keys_.size());
        keys_ += key;
        hashes_.push_back(h);
        steps_.resize(steps_.size() + inputs_);
        stepped_.push_back(false);
        slots_[slot] = id + 1;
        // Open addressing: the table is at least twice the states.
        if (size() * 2 > slots_.size()) {
            slots_.assign(slots_.size() * 2, 0);
            mask = slots_.size() - 1;
            for (std::uint32_t n = 0; n < size(); ++n) {
                std::size_t at = hashes_[n] & mask;
                while (slots_[at] != 0) at = (at + 1) & mask;
                slots_[at] = n + 1;
            }
        }
        return id;
    }

    std::uint32_t TextId(const std::u32string& typed) {
        if (typed.empty()) return 0;
        const auto [it, added] = textIds_.try_emplace(typed, static_cast<std::uint32_t>(texts_.size()));
        if (added) texts_.push_back(typed);
        return it->second;
    }

    const ScanModel& model_;
    const std::size_t inputs_;
    const TypingState scratch_;  // the settings every state here has
    std::string key_;
    std::string keys_;                 // every state's key, one after the other
    std::vector<std::size_t> keyAt_;   // where each begins
    std::vector<std::size_t> hashes_;  // of each key
    std::vector<std::uint32_t> slots_;  // state number + 1
    std::vector<Step> steps_;          // Inputs() a state
    std::vector<bool> stepped_;
    std::vector<std::u32string> texts_;  // what ticks typed, by number
    std::map<std::u32string, std::uint32_t> textIds_;
};

// From the sources (the states in which the previous characters may have
// left the scanner), every way to the firing of a label that types what the
// text has next, ticking and firing what types nothing meanwhile. Keeps its
// buffers from one search to the next: a text makes thousands of searches.
class Searcher {
public:
    Searcher(const ScanModel& model, const std::u32string& text, int margin)
        : graph_(model), text_(text), margin_(margin) {}

    std::vector<Terminal> Search(const std::vector<Source>& sources, std::size_t position) {
        // The graph's memory is bounded: it starts again between searches.
        if (graph_.size() > kMaxStates) graph_.Clear();
        ++generation_;
        for (auto& bucket : buckets_) bucket.clear();
        buckets_.clear();
        for (std::size_t s = 0; s < sources.size(); ++s) Reach(graph_.Intern(sources[s].state), sources[s].cost, -1, 0, s);
        std::vector<Terminal> terminals;
        std::int64_t best = kUnreached;
        StateGraph::Step steps[4];
        for (std::size_t cost = 0; cost < buckets_.size(); ++cost) {
            if (best != kUnreached && static_cast<std::int64_t>(cost) > best + margin_) break;
            for (std::size_t k = 0; k < buckets_[cost].size(); ++k) {
                const std::uint32_t n = buckets_[cost][k];
                if (visits_[n].cost != static_cast<std::int64_t>(cost)) continue;  // reached cheaper since
                graph_.StepsOf(n, steps);
                const std::size_t source = visits_[n].source;
                for (std::size_t input = 0; input < graph_.Inputs(); ++input) {
                    const StateGraph::Step& step = steps[input];
                    if (step.next < 0) continue;
                    const auto nextCost = static_cast<std::int64_t>(cost) + 1;
                    const char shown = static_cast<char>('0' + input);
                    const std::u32string& typed = graph_.Typed(step.typed);
                    if (typed.empty()) {
                        Reach(static_cast<std::uint32_t>(step.next), nextCost, static_cast<std::int64_t>(n), shown, source);
                    } else if (text_.compare(position, typed.size(), typed) == 0) {
                        terminals.push_back({typed.size(), step.fired, graph_.State(static_cast<std::uint32_t>(step.next)),
                                             nextCost, source, Path(n, shown)});
                        best = std::min(best, nextCost);
                    }
                }
            }
        }
        return terminals;
    }

private:
    // How this search reached a state.
    struct Visit {
        std::uint64_t generation = 0;  // the search that reached it; older: not reached
        std::int64_t cost = 0;
        std::int64_t parent = -1;  // -1 for a source
        char input = 0;
        std::size_t source = 0;
    };

    void Reach(std::uint32_t n, std::int64_t cost, std::int64_t parent, char input, std::size_t source) {
        if (visits_.size() <= n) visits_.resize(graph_.size());
        Visit& visit = visits_[n];
        if (visit.generation == generation_ && visit.cost <= cost) return;
        visit = {generation_, cost, parent, input, source};
        if (buckets_.size() <= static_cast<std::size_t>(cost)) buckets_.resize(static_cast<std::size_t>(cost) + 1);
        buckets_[static_cast<std::size_t>(cost)].push_back(n);
    }

    // The ticks from the state's source to it, then the last one.
    std::string Path(std::uint32_t n, char last) const {
        std::string inputs(1, last);
        for (std::int64_t at = n; visits_[static_cast<std::size_t>(at)].parent >= 0; at = visits_[static_cast<std::size_t>(at)].parent)
            inputs += visits_[static_cast<std::size_t>(at)].input;
        std::reverse(inputs.begin(), inputs.end());
        return inputs;
    }

    static constexpr std::size_t kMaxStates = 1 << 20;
    StateGraph graph_;
    const std::u32string& text_;
    const int margin_;
    std::uint64_t generation_ = 0;
    std::vector<Visit> visits_;  // by state number
    std::vector<std::vector<std::uint32_t>> buckets_;  // state numbers by cost
};

int DefaultMargin(const ScanModel& model) {
    std::size_t groups = 0, items = 0;
    for (const ModelSheet& sheet : model.sheets) {
        groups = std::max(groups, sheet.groups.size());
        for (const auto& group : sheet.groups) items = std::max(items, group.size());
    }
    return 2 * (model.wait + static_cast<int>(groups + items));
}

struct LayerEntry {
    TypingState state;
    std::int64_t cost;
    std::size_t fromLayer;  // npos: the start
    std::string fromKey;    // the key of the state it came from
    std::string inputs;     // the ticks from that state to this one
    int label;              // fired by the last of them
};
// The states the text up to a position may leave the scanner in, by key.
using Layer = std::unordered_map<std::string, LayerEntry>;

}  // namespace

void TypeKanaThroughIme(ScanModel& model, std::u32string& text) {
    model.ime = std::any_of(text.begin(), text.end(), MadeByIme);
    if (model.ime) std::transform(text.begin(), text.end(), text.begin(), AsHiragana);
}

std::u32string TypableText(const ScanModel& model, const std::u32string& text,
                           std::map<char32_t, std::size_t>& untypable) {
    // Which sheets the user can reach, and which lock bits toggle there.
    std::vector<bool> reachable(model.sheets.size(), false);
    std::vector<int> work;
    auto visit = [&](int sheet) {
        if (sheet >= 0 && !reachable[static_cast<std::size_t>(sheet)]) {
            reachable[static_cast<std::size_t>(sheet)] = true;
            work.push_back(sheet);
        }
    };
    if (model.activePage >= 0) visit(model.activePage);
    int lockBits = 0;
    while (!work.empty()) {
        const int sheet = work.back();
        work.pop_back();
        for (const auto& group : model.sheets[static_cast<std::size_t>(sheet)].groups) {
            for (int label : group) {
                const LabelAction& action = model.actions[static_cast<std::size_t>(label)];
                switch (action.kind) {
                    case LabelAction::kNextPage:
                    case LabelAction::kPrevPage:
                    case LabelAction::kCloseSheet:
                        for (int p = 0; p < model.startPages; ++p) visit(p);
                        break;
                    case LabelAction::kLoadSheet: visit(action.sheet); break;
                    case LabelAction::kLock: lockBits |= action.lockBit; break;
                    default: break;
                }
            }
        }
    }
    std::set<char32_t> alone;
    // Through the IME: what one label makes from a fresh composition, the
    // letters labels type alone, and whether a label turns the IME off.
    std::set<char32_t> made;
    std::set<char> letters;
    bool turnsOff = false;
    for (std::size_t label = 0; label < model.actions.size(); ++label) {
        const LabelAction& action = model.actions[label];
        if (action.kind != LabelAction::kType || !reachable[static_cast<std::size_t>(model.labelSheet[label])]) continue;
        for (int locks = 0; locks < 8; ++locks) {
            const auto& typed = action.typed[static_cast<std::size_t>(locks)];
            if ((locks & ~lockBits) == 0 && typed && typed->size() == 1) alone.insert((*typed)[0]);
            ImeComposition ime = ImeComposition::On();
            std::u32string kana;
            if (model.ime && (locks & ~lockBits) == 0 && TypeThroughIme(action, locks, ime, kana)) {
                if (kana.size() == 1 && ime.Pending().empty()) made.insert(kana[0]);
                if (!ime.IsOn()) turnsOff = true;
            }
        }
        const auto letter = action.keys.size() == 1 && !action.shiftHeld ? CharOfKey(action.keys[0], false) : std::nullopt;
        if (letter && *letter >= U'a' && *letter <= U'z') letters.insert(static_cast<char>(*letter));
    }
    const auto spelt = [&](std::u32string_view kana) {
        const auto romaji = RomajiFor(kana);
        return romaji && std::all_of(romaji->begin(), romaji->end(), [&](char c) { return letters.count(c) > 0; });
    };
    std::u32string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        bool typable = alone.count(c) > 0;
        if (model.ime) {
            const std::u32string_view rest(text.data() + i, std::min<std::size_t>(2, text.size() - i));
            typable = made.count(c) || spelt(rest.substr(0, 1)) || (c == U'っ' && spelt(rest)) || (turnsOff && typable);
        }
        if (typable) {
            kept += c;
        } else {
            ++untypable[c];
        }
    }
    return kept;
}

std::optional<TypingCost> FindTypingCost(const ScanModel& model, const std::u32string& text, int margin) {
    if (margin <= 0) margin = DefaultMargin(model);
    std::size_t longest = 1;  // the most characters one firing types
    std::set<std::u32string> typings;  // what firings type, without the IME
    for (const LabelAction& action : model.actions) {
        for (const auto& typed : action.typed) {
            if (typed) longest = std::max(longest, typed->size());
            if (typed && !typed->empty()) typings.insert(*typed);
        }
        // Through the IME a key makes at most two: ん and what follows it.
        if (model.ime) longest = std::max(longest, 2 * action.keys.size());
    }

    std::vector<Layer> layers(text.size() + 1);
    const TypingState start = StartState(model);
    layers[0].emplace(start.Key(), LayerEntry{start, 0, std::string::npos, "", "", -1});
    // What a search found, by the text it had before it and its sources.
    std::unordered_map<std::string, std::vector<Terminal>> memory;
    Searcher searcher(model, text, margin);
    std::string key;
    for (std::size_t position = 0; position < text.size(); ++position) {
        Layer& layer = layers[position];
        if (layer.empty()) continue;
        std::vector<std::pair<std::string, const LayerEntry*>> ordered;  // sources in a fixed order
        std::int64_t cheapest = kUnreached;
        for (const auto& [stateKey, entry] : layer) cheapest = std::min(cheapest, entry.cost);
        // A search sees of the text only what firings could type there: up to
        // the longest typing that matches (a sheet of syllables would
        // otherwise tell apart places that look the same to it).
        std::size_t ahead = std::min(longest, text.size() - position);
        if (!model.ime) {
            ahead = 0;
            for (const std::u32string& typed : typings)
                if (typed.size() > ahead && text.compare(position, typed.size(), typed) == 0) ahead = typed.size();
        }
        key.assign(reinterpret_cast<const char*>(&ahead), sizeof ahead);
        key.append(reinterpret_cast<const char*>(text.data() + position), ahead * sizeof(char32_t));
        for (const auto& [stateKey, entry] : layer) {
            std::string bytes = stateKey;
            const std::int64_t relative = entry.cost - cheapest;
            bytes.append(reinterpret_cast<const char*>(&relative), sizeof relative);
            ordered.emplace_back(std::move(bytes), &entry);
        }
        std::sort(ordered.begin(), ordered.end());
        std::vector<Source> sources;
        std::vector<const std::string*> sourceKeys;
        for (const auto& [bytes, entry] : ordered) {
            key += bytes;
            sources.push_back({entry->state, entry->cost - cheapest});
            sourceKeys.push_back(&layer.find(bytes.substr(0, bytes.size() - sizeof(std::int64_t)))->first);
        }
        auto found = memory.find(key);
        if (found == memory.end()) found = memory.emplace(key, searcher.Search(sources, position)).first;
        for (const Terminal& t : found->second) {
            Layer& next = layers[position + t.length];
            const std::int64_t cost = cheapest + t.cost;
            const LayerEntry entry{t.state, cost, position, *sourceKeys[t.source], t.inputs, t.label};
            auto [it, added] = next.try_emplace(t.state.Key(), entry);
            if (!added && cost < it->second.cost) it->second = entry;
        }
    }
    // The end leaves no romaji unmade: it would stay in the text as letters.
    std::erase_if(layers[text.size()], [](const auto& entry) { return !entry.second.state.ime.Pending().empty(); });
    if (layers[text.size()].empty()) return std::nullopt;

    // The cheapest end, and the way back to the start.
    const auto last = std::min_element(layers[text.size()].begin(), layers[text.size()].end(),
                                       [](const auto& a, const auto& b) { return a.second.cost < b.second.cost; });
    TypingCost result;
    result.ticks = last->second.cost;
    result.characters = text.size();
    std::vector<std::string> segments;
    std::map<char32_t, double> spent;
    std::size_t end = text.size();
    for (const LayerEntry* entry = &last->second; entry->fromLayer != std::string::npos;) {
        segments.push_back(entry->inputs);
        const std::size_t begin = entry->fromLayer;
        const double each = static_cast<double>(entry->inputs.size()) / static_cast<double>(end - begin);
        for (std::size_t i = begin; i < end; ++i) spent[text[i]] += each;
        result.labelTicks[entry->label] += static_cast<double>(entry->inputs.size());
        end = begin;
        entry = &layers[begin].at(entry->fromKey);
    }
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) result.pattern += *it;
    if (model.ime) {
        // A label that only spells (k of ka) leads to its own firing too.
        result.labelTicks.clear();
        TypingState state = StartState(model);
        std::u32string typed;
        std::int64_t since = 0;
        for (char c : result.pattern) {
            ++since;
            const ImeComposition before = state.ime;
            int fired = -1;
            typed.clear();
            Tick(model, state, c - '0', typed, fired);
            if (fired >= 0 && (!typed.empty() || !(state.ime == before))) {
                result.labelTicks[fired] += static_cast<double>(since);
                since = 0;
            }
        }
    }
    // A press is a switch going down: either of the two.
    int previous = 0;
    for (char c : result.pattern) {
        const int now = c - '0';
        result.presses += std::popcount(static_cast<unsigned>(now & ~previous));
        previous = now;
    }
    for (const auto& [c, ticks] : spent)
        result.costliest.push_back({c, ticks, result.ticks > 0 ? ticks / static_cast<double>(result.ticks) : 0.0});
    std::stable_sort(result.costliest.begin(), result.costliest.end(),
                     [](const CharacterCost& a, const CharacterCost& b) { return a.ticks > b.ticks; });
    return result;
}

}  // namespace scankeys::tool
