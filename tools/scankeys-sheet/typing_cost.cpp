#include "typing_cost.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "text/keyboard_jp109.h"

namespace scankeys::tool {
namespace {

constexpr std::int64_t kUnreached = std::numeric_limits<std::int64_t>::max();

// What a firing can make with the IME on: kana, the IME's marks and
// full-width signs, and the line end or tab of Enter or Tab with nothing
// composed.
bool MadeThroughIme(char32_t c) { return MadeByIme(c) || c == U'\n' || c == U'\t'; }
constexpr std::size_t kLongestPrediction = 64;
constexpr std::size_t kMostWaysWithPredictions = 64;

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
        std::int32_t ticks = 1;     // the ticks of the input it stands for (a dwell passed over)
        // The IME of the state it leaves and of the one it leads to (kImeOn,
        // kRomajiPending), beside the step that a search reads anyway.
        std::uint8_t imeFrom = 0, imeTo = 0;
    };

    StateGraph(const ScanModel& model, bool shortcuts)
        : model_(model), shortcuts_(shortcuts), inputs_(static_cast<std::size_t>(InputCount(model))),
          scratch_(StartState(model)) {
        Clear();
    }

    std::size_t size() const { return keyAt_.size(); }
    std::size_t Inputs() const { return inputs_; }

    std::uint64_t Generation() const { return generation_; }

    void Clear() {
        ++generation_;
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
        KeyTo(state, key_);
        return Intern(key_);
    }
    // A step's IME flags: whether the IME is on in the state, and whether
    // romaji waits in it.
    static constexpr std::uint8_t kImeOn = 1, kRomajiPending = 2;

    TypingState State(std::uint32_t id) {
        TypingState state = scratch_;
        KeyReader reader(KeyOf(id), 0, false);
        state.RestoreKey(reader);
        return state;
    }

    // Its ticks, one for each input, worked out on the first ask; those
    // another input does as well are left out, and a dwell's quiet ticks are
    // passed over at once.
    void StepsOf(std::uint32_t id, Step* out) {
        if (!stepped_[id]) {
            const TypingState from = State(id);
            const std::uint8_t fromIme = ImeOf(from);
            for (std::size_t input = 0; input < inputs_; ++input) {
                Ticked& ticked = ticked_[input];
                ticked.state = from;
                ticked.typed.clear();
                ticked.followed = Tick(model_, ticked.state, static_cast<int>(input), ticked.typed, ticked.fired);
                if (ticked.followed) KeyTo(ticked.state, ticked.key);
            }
            for (std::size_t input = 0; input < inputs_; ++input) {
                const Ticked& ticked = ticked_[input];
                Step step;
                if (ticked.followed && !(shortcuts_ && HeldDoesNoMore(from, input))) {
                    step.next = static_cast<std::int32_t>(Intern(ticked.key));
                    step.imeFrom = fromIme;
                    step.imeTo = ImeOf(ticked.state);
                    step.typed = TextId(ticked.typed);
                    step.fired = ticked.fired;
                }
                steps_[id * inputs_ + input] = step;
            }
            if (const std::int32_t quiet = shortcuts_ ? QuietDwell(from) : 0; quiet > 1) {
                TypingState last = from;
                last.scanner.DwellCount -= quiet;
                KeyTo(last, key_);
                const auto next = static_cast<std::int32_t>(Intern(key_));  // may move steps_
                steps_[id * inputs_] = {next, 0, -1, quiet, fromIme, fromIme};
            }
            stepped_[id] = 1;
        }
        // One by one: a call to copy two or four steps costs more than they do.
        const Step* steps = steps_.data() + id * inputs_;
        for (std::size_t input = 0; input < inputs_; ++input) out[input] = steps[input];
    }

    const std::u32string& Typed(std::uint32_t text) const { return texts_[text]; }
    std::size_t TextCount() const { return texts_.size(); }

    // The fewest ticks from each state to one whose tick types a text that
    // `wanted` marks (by number), over the steps worked out so far, no more
    // than `cap`; a state not yet stepped might type it at once, so it
    // counts 0. A step never costs less than what it leads to less its
    // ticks, so a search may pass over a state this says is too far.
    void DistancesTo(const std::vector<bool>& wanted, std::uint8_t cap, std::vector<std::uint8_t>& out) const {
        const std::size_t count = size();
        out.assign(count, cap);
        std::vector<std::uint32_t> at(count + 1, 0);
        std::vector<bool> typesIt(count, false);
        for (std::size_t id = 0; id < count; ++id) {
            if (!stepped_[id]) continue;
            for (std::size_t input = 0; input < inputs_; ++input) {
                const Step& step = steps_[id * inputs_ + input];
                if (step.next < 0) continue;
                if (step.typed != 0) {
                    if (wanted[step.typed]) typesIt[id] = true;
                } else {
                    ++at[static_cast<std::size_t>(step.next) + 1];
                }
            }
        }
        for (std::size_t id = 0; id < count; ++id) at[id + 1] += at[id];
        std::vector<std::pair<std::uint32_t, std::int32_t>> into(at[count]);  // who steps into each state
        std::vector<std::uint32_t> fill(at.begin(), at.end() - 1);
        for (std::size_t id = 0; id < count; ++id) {
            if (!stepped_[id]) continue;
            for (std::size_t input = 0; input < inputs_; ++input) {
                const Step& step = steps_[id * inputs_ + input];
                if (step.next >= 0 && step.typed == 0)
                    into[fill[static_cast<std::size_t>(step.next)]++] = {static_cast<std::uint32_t>(id), step.ticks};
            }
        }
        std::vector<std::vector<std::uint32_t>> buckets(cap);
        for (std::size_t id = 0; id < count; ++id) {
            if (!stepped_[id] || typesIt[id]) {
                out[id] = 0;
                buckets[0].push_back(static_cast<std::uint32_t>(id));
            }
        }
        for (std::size_t d = 0; d < cap; ++d) {
            for (std::size_t k = 0; k < buckets[d].size(); ++k) {
                const std::uint32_t to = buckets[d][k];
                if (out[to] != d) continue;
                for (std::uint32_t e = at[to]; e < at[to + 1]; ++e) {
                    const auto [from, ticks] = into[e];
                    const std::size_t through = d + static_cast<std::size_t>(ticks);
                    if (through < out[from]) {
                        out[from] = static_cast<std::uint8_t>(through);
                        buckets[through].push_back(from);
                    }
                }
            }
        }
    }

private:
    // One input's tick from the state being stepped.
    struct Ticked {
        TypingState state;
        std::u32string typed;
        int fired = -1;
        bool followed = false;
        std::string key;
    };

    static std::uint8_t ImeOf(const TypingState& state) {
        const ImeComposition& ime = state.firing.ime;
        return static_cast<std::uint8_t>((ime.IsOn() ? kImeOn : 0) | (ime.Pending().empty() ? 0 : kRomajiPending));
    }

    static void KeyTo(const TypingState& state, std::string& key) {
        key.clear();
        KeyWriter writer(key, false);
        state.AppendKey(writer);
    }

    static bool SameOutcome(const Ticked& a, const Ticked& b) {
        return a.followed == b.followed && (!a.followed || (a.typed == b.typed && a.fired == b.fired && a.key == b.key));
    }

    // Whether the input keeps a switch down that was down, where letting it
    // go instead does the same to the scanner and leaves it as this input
    // does but for that switch. Held, a switch makes no press; let go, the
    // next tick may press it or leave it up, which is all that holding it
    // could do: the way that lets it go is never dearer. Hold-to-scan moves
    // the highlight while the switch is held, so there it counts.
    bool HeldDoesNoMore(const TypingState& from, std::size_t input) {
        if (model_.scan.ScanMethod == HoldToScan) return false;
        const Ticked& held = ticked_[input];
        for (std::size_t b = 0; b < from.scanner.switches.size(); ++b) {
            const std::size_t bit = std::size_t{1} << b;
            if (!(input & bit) || from.scanner.switches[b].PrevButton != 1) continue;
            const Ticked& released = ticked_[input & ~bit];
            if (!released.followed || released.typed != held.typed || released.fired != held.fired) continue;
            TypingState up = held.state;
            up.scanner.switches[b].SetJoystick(0, up.scanner.LastLook());
            up.scanner.switches[b].PrevButton = 0;
            KeyTo(up, key_);
            if (key_ == released.key) return true;
        }
        return false;
    }

    // The quiet ticks of a dwell from the state: with the switches up, the
    // ticks that only count the dwell down, to its last tick. The scanner
    // reads the count only as it runs out, and a firing sets it afresh; so
    // once the first tick is seen to lower the count and nothing else, and
    // every other input to do after it what it does now, each tick until the
    // last does the same. Pressing at any of them does what pressing now
    // does, a tick later: only the last one matters. 0: none to pass over.
    std::int32_t QuietDwell(const TypingState& from) {
        const Ticked& idle = ticked_[0];
        const std::int32_t count = from.scanner.DwellCount;
        if (from.scanner.ScanMode != ItemSelected || count <= 2 || !idle.followed || !idle.typed.empty() ||
            idle.fired >= 0)
            return 0;
        TypingState lowered = from;
        --lowered.scanner.DwellCount;
        KeyTo(lowered, key_);
        if (key_ != idle.key) return 0;
        Ticked later;
        for (std::size_t input = 1; input < inputs_; ++input) {
            later.state = idle.state;
            later.typed.clear();
            later.followed = Tick(model_, later.state, static_cast<int>(input), later.typed, later.fired);
            if (later.followed) KeyTo(later.state, later.key);
            if (!SameOutcome(later, ticked_[input])) return 0;
        }
        return count - 1;
    }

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
        stepped_.push_back(0);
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
    const bool shortcuts_;
    const std::size_t inputs_;
    const TypingState scratch_;  // the settings every state here has
    std::vector<Ticked> ticked_ = std::vector<Ticked>(inputs_);
    std::string key_;
    std::string keys_;                 // every state's key, one after the other
    std::vector<std::size_t> keyAt_;   // where each begins
    std::vector<std::size_t> hashes_;  // of each key
    std::vector<std::uint32_t> slots_;  // state number + 1
    std::vector<Step> steps_;          // Inputs() a state
    std::vector<std::uint8_t> stepped_;  // a byte each: read at every state a search reaches
    std::vector<std::u32string> texts_;  // what ticks typed, by number
    std::map<std::u32string, std::uint32_t> textIds_;
    std::uint64_t generation_ = 0;  // counts the Clears
};

// From the sources (the states in which the previous characters may have
// left the scanner), every way to the firing of a label that types what the
// text has next, ticking and firing what types nothing meanwhile. Keeps its
// buffers from one search to the next: a text makes thousands of searches.
class Searcher {
public:
    Searcher(const ScanModel& model, const std::u32string& text, int margin, bool shortcuts, std::size_t longest,
             bool imeMixes)
        : model_(model), graph_(model, shortcuts), text_(text), margin_(margin), longest_(longest), imeMixes_(imeMixes) {}

    // The predictions change: every step worked out goes.
    void Forget() { graph_.Clear(); }

    std::vector<Terminal> Search(const std::vector<Source>& sources, std::size_t position) {
        // The graph's memory is bounded: it starts again between searches.
        if (graph_.size() > kMaxStates) graph_.Clear();
        if (++generation_ == 0) {  // wrapped round: no visit may look current
            for (Visit& visit : visits_) visit.generation = 0;
            generation_ = 1;
        }
        firings_.clear();
        for (auto& bucket : buckets_) bucket.clear();  // their room is kept for the next search
        for (std::size_t s = 0; s < sources.size(); ++s) Reach(graph_.Intern(sources[s].state), sources[s].cost, -1, 0, 0, s);
        std::vector<Terminal> terminals;
        std::int64_t best = kUnreached;
        StateGraph::Step steps[4];
        const std::vector<std::uint8_t>& far = Bound(position);
        const bool imeAhead = position >= text_.size() || MadeByIme(text_[position]);
        for (std::size_t cost = 0; cost < buckets_.size(); ++cost) {
            if (best != kUnreached && static_cast<std::int64_t>(cost) > best + margin_) break;
            for (std::size_t k = 0; k < buckets_[cost].size(); ++k) {
                if (graph_.size() > kMaxSearchStates) throw NotModelled(TooManyStates());
                const std::uint32_t n = buckets_[cost][k];
                if (visits_[n].cost != static_cast<std::int64_t>(cost)) continue;  // reached cheaper since
                // Every way on from here costs more than the margin lets a
                // search follow: nothing it finds goes through this state,
                // and no state it keeps is reached cheapest from here (a
                // step costs at least the fall in the bound), so passing
                // over it changes no way found nor which of two equal ways.
                if (best != kUnreached && n < far.size() && static_cast<std::int64_t>(cost + far[n]) > best + margin_)
                    continue;
                graph_.StepsOf(n, steps);
                const std::size_t source = visits_[n].source;
                for (std::size_t input = 0; input < graph_.Inputs(); ++input) {
                    const StateGraph::Step& step = steps[input];
                    if (step.next < 0) continue;
                    const auto nextCost = static_cast<std::int64_t>(cost) + step.ticks;
                    const char shown = static_cast<char>('0' + input);
                    const std::u32string& typed = graph_.Typed(step.typed);
                    if (typed.empty() && !imeAhead && GoesNowhere(step)) continue;
                    if (typed.empty()) {
                        Reach(static_cast<std::uint32_t>(step.next), nextCost, static_cast<std::int32_t>(n), shown, step.ticks,
                              source);
                    } else if (typed.size() <= longest_ && text_.compare(position, typed.size(), typed) == 0) {
                        // The same typing into the same state again costs no
                        // less: the first, cheapest one is the one that counts.
                        const auto firing = (static_cast<std::uint64_t>(typed.size()) << 32) | static_cast<std::uint32_t>(step.next);
                        if (firings_.insert(firing).second)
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
    // The fewest ticks from each state to a firing that types what the text
    // has at the position (StateGraph::DistancesTo), by the texts that would
    // type it: worked out once for them, and again once the graph has grown
    // by a quarter. A state the graph has not stepped yet counts 0.
    // With predictions the texts are words, seldom the same twice, and the
    // graph keeps the word being written: no bound pays for itself there.
    const std::vector<std::uint8_t>& Bound(std::size_t position) {
        static const std::vector<std::uint8_t> kNone;
        if (model_.predicts) return kNone;
        if (boundsOf_ != graph_.Generation() || bounds_.size() * graph_.size() > kMostBoundBytes) {
            bounds_.clear();
            boundsOf_ = graph_.Generation();
        }
        std::vector<std::uint32_t> wanted;
        for (std::uint32_t id = 1; id < graph_.TextCount(); ++id) {
            const std::u32string& typed = graph_.Typed(id);
            if (typed.size() <= longest_ && text_.compare(position, typed.size(), typed) == 0) wanted.push_back(id);
        }
        const auto entry = bounds_.try_emplace(std::move(wanted)).first;
        Distances& known = entry->second;
        if (known.graphSize == 0 || graph_.size() > known.graphSize + known.graphSize / 4) {
            std::vector<bool> marks(graph_.TextCount(), false);
            for (std::uint32_t id : entry->first) marks[id] = true;
            graph_.DistancesTo(marks, kFarthest, known.ticks);
            known.graphSize = std::max<std::size_t>(graph_.size(), 1);
        }
        return known.ticks;
    }
    struct Distances {
        std::size_t graphSize = 0;
        std::vector<std::uint8_t> ticks;
    };
    static constexpr std::uint8_t kFarthest = 255;
    static constexpr std::size_t kMostBoundBytes = std::size_t{1} << 26;
    std::map<std::vector<std::uint32_t>, Distances> bounds_;
    std::uint64_t boundsOf_ = 0;

    // A keys label that turns the IME on where the text does not go on with
    // what only the IME makes (a line end or a tab is typed with it off as
    // well): the way would have to turn it off again before typing on, and
    // the search does not follow it; without predictions a firing of 半/全
    // there only moves the highlight (with them it also ends the word, which
    // changes the words offered).
    //
    // Romaji waiting in the IME can only become kana: a way that leaves it
    // there where the text goes on with anything else leads nowhere.
    //
    // Asked only where the text does not go on with what the IME makes.
    bool GoesNowhere(const StateGraph::Step& step) const {
        if (step.imeTo & StateGraph::kRomajiPending) return true;
        if (imeMixes_ || model_.predicts || step.fired < 0 || (step.imeFrom & StateGraph::kImeOn) || !(step.imeTo & StateGraph::kImeOn))
            return false;
        return model_.actions[static_cast<std::size_t>(step.fired)].kind == LabelAction::kKeys;
    }

    // How this search reached a state.
    // Small, as a search reads one for every state it reaches.
    struct Visit {
        std::int64_t cost = 0;
        std::uint32_t generation = 0;  // the search that reached it; older: not reached
        std::int32_t parent = -1;  // -1 for a source
        std::int32_t ticks = 0;  // of the input
        std::uint32_t source = 0;
        char input = 0;
    };

    void Reach(std::uint32_t n, std::int64_t cost, std::int32_t parent, char input, std::int32_t ticks,
               std::size_t source) {
        if (visits_.size() <= n) visits_.resize(graph_.size());
        Visit& visit = visits_[n];
        if (visit.generation == generation_ && visit.cost <= cost) return;
        visit = {cost, generation_, parent, ticks, static_cast<std::uint32_t>(source), input};
        if (buckets_.size() <= static_cast<std::size_t>(cost)) buckets_.resize(static_cast<std::size_t>(cost) + 1);
        buckets_[static_cast<std::size_t>(cost)].push_back(n);
    }

    // The ticks from the state's source to it, then the last one.
    std::string Path(std::uint32_t n, char last) const {
        std::string inputs(1, last);
        for (std::int64_t at = n; visits_[static_cast<std::size_t>(at)].parent >= 0; at = visits_[static_cast<std::size_t>(at)].parent) {
            const Visit& visit = visits_[static_cast<std::size_t>(at)];
            inputs.append(static_cast<std::size_t>(visit.ticks), visit.input);
        }
        std::reverse(inputs.begin(), inputs.end());
        return inputs;
    }

    static constexpr std::size_t kMaxStates = 1 << 20;
    // One search that reaches more states than this gives up rather than
    // fill memory: an IgnoreRepeat of many ticks makes a state of each of
    // them wherever the highlight stands (a dwell's are passed over).
    static constexpr std::size_t kMaxSearchStates = 1 << 22;
    static std::string TooManyStates() {
        return "cost gives up: the scanner passes through more than " + std::to_string(kMaxSearchStates) +
               " states on the way to one character (an IgnoreRepeat of many ticks makes a state of each of its ticks "
               "wherever the highlight stands)";
    }
    const ScanModel& model_;
    StateGraph graph_;
    const std::u32string& text_;
    const int margin_;
    const std::size_t longest_;  // the most one firing may type
    const bool imeMixes_;        // a label turns the IME off and goes on typing
    std::uint32_t generation_ = 0;
    std::vector<Visit> visits_;  // by state number
    std::vector<std::vector<std::uint32_t>> buckets_;  // state numbers by cost
    std::unordered_set<std::uint64_t> firings_;  // this search's terminals: length and state
};

int DefaultMargin(const ScanModel& model) {
    std::size_t groups = 0, items = 0;
    for (const ModelSheet& sheet : model.sheets) {
        groups = std::max(groups, sheet.groups.size());
        for (const auto& group : sheet.groups) items = std::max(items, group.size());
    }
    // A Wait near 2^31 would overflow an int.
    const std::int64_t margin = 2 * (static_cast<std::int64_t>(model.scan.Wait) + static_cast<std::int64_t>(groups + items));
    return static_cast<int>(std::min<std::int64_t>(margin, std::numeric_limits<int>::max()));
}

struct LayerEntry {
    TypingState state;
    std::int64_t cost;
    std::uint32_t step;  // the last step of its way, in the Trail
};
// The states the text up to a position may leave the scanner in, by key.
using Layer = std::unordered_map<std::string, LayerEntry>;

// The ways to the states of the layers still open, as a tree of steps (the
// ticks from one layer's state to the firing that typed the next
// characters). The steps every open way shares are final: they are kept
// compactly, and the tree starts again from the last of them, so that memory
// follows the layers open, not the text.
class Trail {
public:
    struct Step {
        std::uint32_t parent;   // a step made before it; the root is its own parent
        std::uint32_t begin, end;  // the characters its firing typed
        int label;
        std::size_t inputsAt;   // its ticks in inputs_
        std::uint32_t inputsLength;
    };

    Trail() { steps_.push_back({0, 0, 0, -1, 0, 0}); }

    std::uint32_t Root() const { return 0; }

    std::uint32_t Add(std::uint32_t parent, std::size_t begin, std::size_t end, int label, const std::string& inputs) {
        steps_.push_back({parent, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), label,
                          inputs_.size(), static_cast<std::uint32_t>(inputs.size())});
        inputs_ += inputs;
        return static_cast<std::uint32_t>(steps_.size() - 1);
    }

    bool WantsCompacting() const { return steps_.size() > 2 * keptAfterCompacting_ + 4096; }

    // Keeps the steps the open entries' ways take, and moves those they all
    // share to the final ones; renumbers the entries' steps.
    void Compact(const std::vector<LayerEntry*>& open) {
        if (open.empty()) return;
        const std::size_t count = steps_.size();
        std::vector<std::uint32_t> ways(count, 0);  // open entries whose way takes the step
        for (const LayerEntry* entry : open) ++ways[entry->step];
        for (std::size_t i = count; i-- > 1;) ways[steps_[i].parent] += ways[i];
        const auto all = static_cast<std::uint32_t>(open.size());
        // Every step all ways take, from the root on: a chain, in order.
        std::uint32_t root = 0;
        for (std::uint32_t i = 1; i < count; ++i) {
            if (ways[i] != all) continue;
            const Step& step = steps_[i];
            final_.push_back({step.begin, step.end, step.label, step.inputsLength});
            finalInputs_.append(inputs_, step.inputsAt, step.inputsLength);
            root = i;
        }
        std::vector<std::uint32_t> renumbered(count, 0);
        std::vector<Step> kept{{0, 0, 0, -1, 0, 0}};
        std::string keptInputs;
        renumbered[root] = 0;
        for (std::uint32_t i = root + 1; i < count; ++i) {
            if (ways[i] == 0 || ways[i] == all) continue;
            Step step = steps_[i];
            step.parent = renumbered[step.parent];
            keptInputs.append(inputs_, step.inputsAt, step.inputsLength);
            step.inputsAt = keptInputs.size() - step.inputsLength;
            renumbered[i] = static_cast<std::uint32_t>(kept.size());
            kept.push_back(step);
        }
        for (LayerEntry* entry : open) entry->step = renumbered[entry->step];
        steps_ = std::move(kept);
        inputs_ = std::move(keptInputs);
        keptAfterCompacting_ = steps_.size();
    }

    // The way to the step, from the start: its steps from the last to the
    // first, each with its ticks.
    template <class Visit>
    void Backwards(std::uint32_t last, Visit visit) const {
        for (std::uint32_t at = last; at != 0; at = steps_[at].parent) {
            const Step& step = steps_[at];
            visit(step.begin, step.end, step.label, std::string_view(inputs_).substr(step.inputsAt, step.inputsLength));
        }
        std::size_t end = finalInputs_.size();
        for (std::size_t i = final_.size(); i-- > 0;) {
            const Final& step = final_[i];
            end -= step.inputsLength;
            visit(step.begin, step.end, step.label, std::string_view(finalInputs_).substr(end, step.inputsLength));
        }
    }

private:
    struct Final {
        std::uint32_t begin, end;
        int label;
        std::uint32_t inputsLength;
    };
    std::vector<Step> steps_;
    std::string inputs_;
    std::size_t keptAfterCompacting_ = 1;
    std::vector<Final> final_;  // in the order of the text
    std::string finalInputs_;
};

}  // namespace

void ToImeReading(std::u32string& text) {
    if (std::any_of(text.begin(), text.end(), MadeByIme))
        std::transform(text.begin(), text.end(), text.begin(), AsHiragana);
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
                    case LabelAction::kLoadSheet: visit(model.sheetOfFile.at(action.sheetFile)); break;
                    case LabelAction::kLock: lockBits |= action.lockBit; break;
                    default: break;
                }
            }
        }
    }
    // Whether the IME is ever on or off where the user can go: as the start
    // page leaves it, as a sheet sets it, or by a label of 半/全.
    bool imeOn = false, imeOff = true;
    if (model.activePage >= 0 && model.sheets[static_cast<std::size_t>(model.activePage)].imeOn.value_or(false))
        imeOn = true, imeOff = false;
    for (std::size_t sheet = 0; sheet < model.sheets.size(); ++sheet) {
        if (!reachable[sheet]) continue;
        if (const std::optional<bool> on = model.sheets[sheet].imeOn) (*on ? imeOn : imeOff) = true;
    }
    std::set<char32_t> alone;
    // Through the IME: what one label makes from a fresh composition, and
    // the letters labels type alone.
    std::set<char32_t> made;
    std::set<char> letters;
    for (std::size_t label = 0; label < model.actions.size(); ++label) {
        const LabelAction& action = model.actions[label];
        if (!reachable[static_cast<std::size_t>(model.labelSheet[label])]) continue;
        if (action.kind == LabelAction::kKeys &&
            std::find(action.keys.begin(), action.keys.end(), kVkKanji) != action.keys.end())
            imeOn = imeOff = true;
        for (int locks = 0; locks < 8; ++locks) {
            const auto& typed = model.typings[label][static_cast<std::size_t>(locks)];
            if ((locks & ~lockBits) == 0 && typed && typed->size() == 1) alone.insert((*typed)[0]);
            ImeComposition ime = ImeComposition::On();
            std::u32string kana;
            if (action.kind == LabelAction::kKeys && (locks & ~lockBits) == 0 && TypeThroughIme(action, locks, ime, kana) &&
                kana.size() == 1 && ime.Pending().empty())
                made.insert(kana[0]);
        }
        const bool plain = action.kind == LabelAction::kKeys && action.modifiers == LabelAction::kSheetLocks;
        const auto letter = plain && action.keys.size() == 1 ? CharOfKey(action.keys[0], false) : std::nullopt;
        if (letter && *letter >= U'a' && *letter <= U'z') letters.insert(static_cast<char>(*letter));
    }
    const auto spelt = [&](std::u32string_view kana) {
        const auto romaji = RomajiFor(kana);
        return romaji && std::all_of(romaji->begin(), romaji->end(), [&](char c) { return letters.count(c) > 0; });
    };
    std::u32string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        bool typable = imeOff && alone.count(c) > 0;
        if (imeOn && !typable) {
            const std::u32string_view rest(text.data() + i, std::min<std::size_t>(2, text.size() - i));
            typable = made.count(c) || spelt(rest.substr(0, 1)) || (c == U'っ' && spelt(rest));
        }
        if (typable) {
            kept += c;
        } else {
            ++untypable[c];
        }
    }
    return kept;
}

std::optional<TypingCost> FindTypingCost(const ScanModel& model, const std::u32string& text, int margin,
                                         bool shortcuts) {
    if (margin <= 0) margin = DefaultMargin(model);
    std::size_t longest = 1;  // the most characters one firing types
    std::set<std::u32string> typings;  // what firings type, without the IME
    for (std::size_t label = 0; label < model.actions.size(); ++label) {
        for (const auto& typed : model.typings[label]) {
            if (typed) longest = std::max(longest, typed->size());
            if (typed && !typed->empty()) typings.insert(*typed);
        }
        // Through the IME a key makes at most two: ん and what follows it.
        if (model.imeReachable) longest = std::max(longest, 2 * model.actions[label].keys.size());
    }
    // A label that turns the IME off and goes on typing makes, in one
    // firing, what the IME makes and what the keys type.
    const bool imeMixes = std::any_of(model.actions.begin(), model.actions.end(), [](const LabelAction& action) {
        const auto kanji = std::find(action.keys.begin(), action.keys.end(), kVkKanji);
        return action.kind == LabelAction::kKeys && kanji != action.keys.end() && kanji + 1 != action.keys.end();
    });
    // A prediction types the rest of a word (and a space); a longer one is
    // not followed.
    if (model.predicts) longest = std::max(longest, kLongestPrediction);

    // Only the layers a firing can still reach are open: a window of the
    // longest typing over the text.
    std::vector<Layer> layers(longest + 1);
    const auto layerAt = [&](std::size_t position) -> Layer& { return layers[position % layers.size()]; };
    const TypingState start = StartState(model);
    Trail trail;
    layerAt(0).emplace(start.Key(), LayerEntry{start, 0, trail.Root()});
    // What a search found, by the text it had before it and its sources.
    std::unordered_map<std::string, std::vector<Terminal>> memory;
    constexpr std::size_t kMaxRemembered = 1 << 16;
    Searcher searcher(model, text, margin, shortcuts, longest, imeMixes);
    std::string key;
    // Learning as the text goes: the words the text has finished before a
    // position are the user's there, as the program learns them.
    WordTracker learning;
    for (std::size_t position = 0; position < text.size(); ++position) {
        if (position > 0) layerAt(position - 1) = Layer();  // closed: a fresh map for the layer it becomes
        if (model.learns && position > 0) {
            learning.Text(text.substr(position - 1, 1), true);
            bool learned = false;
            for (const WordTracker::Finished& word : learning.TakeFinished())
                learned |= LearnWritten(*model.userWords, model.dictionaries[1].get(), word.word, word.previous, word.kana);
            // What the steps and searches found rested on the words before.
            if (learned) {
                memory.clear();
                model.predictionMemo->offered.clear();
                searcher.Forget();
            }
        }
        if (trail.WantsCompacting()) {
            std::vector<LayerEntry*> open;
            for (std::size_t p = position; p <= std::min(text.size(), position + longest); ++p)
                for (auto& [stateKey, entry] : layerAt(p)) open.push_back(&entry);
            trail.Compact(open);
        }
        Layer& layer = layerAt(position);
        if (layer.empty()) continue;
        // With predictions every way keeps its own word being written, and
        // the ways that reach a place multiply: only the cheapest go on.
        if (model.predicts && layer.size() > kMostWaysWithPredictions) {
            std::vector<std::pair<std::int64_t, const std::string*>> byCost;
            for (const auto& [stateKey, entry] : layer) byCost.emplace_back(entry.cost, &stateKey);
            std::nth_element(byCost.begin(), byCost.begin() + kMostWaysWithPredictions, byCost.end());
            std::vector<std::string> dropped;
            for (auto it = byCost.begin() + kMostWaysWithPredictions; it != byCost.end(); ++it) dropped.push_back(*it->second);
            for (const std::string& stateKey : dropped) layer.erase(stateKey);
        }
        std::vector<std::pair<std::string, const LayerEntry*>> ordered;  // sources in a fixed order
        std::int64_t cheapest = kUnreached;
        for (const auto& [stateKey, entry] : layer) cheapest = std::min(cheapest, entry.cost);
        // A search sees of the text only what firings could type there: up to
        // the longest typing that matches (a sheet of syllables would
        // otherwise tell apart places that look the same to it).
        std::size_t ahead = std::min(longest, text.size() - position);
        if (!model.predicts && !imeMixes) {
            ahead = 0;
            for (const std::u32string& typed : typings)
                if (typed.size() > ahead && text.compare(position, typed.size(), typed) == 0) ahead = typed.size();
            // With the IME on a firing makes only what the IME makes, and
            // line ends and tabs: the run of those the text has here.
            if (model.imeReachable) {
                std::size_t run = 0;
                const std::size_t most = std::min(longest, text.size() - position);
                while (run < most && MadeThroughIme(text[position + run])) ++run;
                ahead = std::max(ahead, run);
            }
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
        // Predictions follow the words of the text before: a search seldom
        // comes again, and remembering it would only fill memory.
        if (model.predicts) memory.clear();
        auto found = memory.find(key);
        if (found == memory.end()) {
            // Forgetting costs time, never a result: a search gives the same again.
            if (memory.size() >= kMaxRemembered) memory.clear();
            found = memory.emplace(key, searcher.Search(sources, position)).first;
        }
        for (const Terminal& t : found->second) {
            Layer& next = layerAt(position + t.length);
            const std::int64_t cost = cheapest + t.cost;
            const std::string stateKey = t.state.Key();
            const auto known = next.find(stateKey);
            if (known != next.end() && cost >= known->second.cost) continue;
            const LayerEntry& from = layer.find(*sourceKeys[t.source])->second;
            const std::uint32_t step = trail.Add(from.step, position, position + t.length, t.label, t.inputs);
            if (known == next.end()) {
                next.emplace(stateKey, LayerEntry{t.state, cost, step});
            } else {
                known->second = LayerEntry{t.state, cost, step};
            }
        }
    }
    Layer& ends = layerAt(text.size());
    // The end leaves no romaji unmade: it would stay in the text as letters.
    std::erase_if(ends, [](const auto& entry) { return !entry.second.state.firing.ime.Pending().empty(); });
    if (ends.empty()) return std::nullopt;

    // The cheapest end, and the way back to the start.
    const auto last = std::min_element(ends.begin(), ends.end(),
                                       [](const auto& a, const auto& b) { return a.second.cost < b.second.cost; });
    TypingCost result;
    result.ticks = last->second.cost;
    result.characters = text.size();
    result.predicts = model.predictionLabels;
    std::vector<std::string_view> segments;
    std::map<char32_t, double> spent;
    trail.Backwards(last->second.step, [&](std::size_t begin, std::size_t end, int label, std::string_view inputs) {
        segments.push_back(inputs);
        const double each = static_cast<double>(inputs.size()) / static_cast<double>(end - begin);
        for (std::size_t i = begin; i < end; ++i) spent[text[i]] += each;
        result.labelTicks[label] += static_cast<double>(inputs.size());
        if (model.actions[static_cast<std::size_t>(label)].kind == LabelAction::kPredict) result.predicted += end - begin;
    });
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) result.pattern += *it;
    if (model.imeReachable) {
        // A label that only spells (k of ka) leads to its own firing too.
        result.labelTicks.clear();
        TypingState state = StartState(model);
        std::u32string typed;
        std::int64_t since = 0;
        for (char c : result.pattern) {
            ++since;
            const ImeComposition before = state.firing.ime;
            int fired = -1;
            typed.clear();
            Tick(model, state, c - '0', typed, fired);
            if (fired >= 0 && (!typed.empty() || !(state.firing.ime == before))) {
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
