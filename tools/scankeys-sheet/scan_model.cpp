#include "scan_model.h"

#include <functional>

namespace scankeys::tool {
namespace {

struct PageRef {
    ScanState& state;
    std::size_t page;
    std::int16_t& Sheet() { return state.pages[page].sheet; }
    std::int16_t& Group() { return state.pages[page].group; }
    std::int16_t& Item() { return state.pages[page].item; }
};

std::size_t PageCount(const ScanState& s) { return static_cast<std::size_t>(s.pageCount); }

const std::vector<int>& GroupOf(const ScanModel& model, PageRef page) {
    return model.sheets[static_cast<std::size_t>(page.Sheet())].groups[static_cast<std::size_t>(page.Group())];
}

// The label index within its group, put back to 0 when out of range, as the
// program does whenever it reaches for the label.
std::int16_t& ClampItem(const ScanModel& model, PageRef page) {
    const auto size = static_cast<std::int16_t>(GroupOf(model, page).size());
    if (page.Item() < 0 || page.Item() >= size) page.Item() = 0;
    return page.Item();
}

void AdvanceGroup(const ScanModel& model, PageRef page) {
    const auto groups = static_cast<std::int16_t>(model.sheets[static_cast<std::size_t>(page.Sheet())].groups.size());
    page.Group() = static_cast<std::int16_t>((page.Group() + 1) % groups);
}

void AdvanceItem(const ScanModel& model, PageRef page) {
    std::int16_t& item = ClampItem(model, page);
    item = static_cast<std::int16_t>((item + 1) % static_cast<std::int16_t>(GroupOf(model, page).size()));
}

bool HasGroups(const ScanModel& model, const ScanState& s) {
    return s.active >= 0 &&
           !model.sheets[static_cast<std::size_t>(s.pages[static_cast<std::size_t>(s.active)].sheet)].groups.empty();
}

void EnterItemScan(const ScanModel& model, ScanState& s) {
    s.mode = kModelItems;
    if (HasGroups(model, s)) {
        PageRef page{s, static_cast<std::size_t>(s.active)};
        page.Item() = static_cast<std::int16_t>(GroupOf(model, page).size() - 1);
        AdvanceItem(model, page);
    }
    s.rest = static_cast<std::int16_t>(model.firstWait);
    s.rounds = 0;
}

void ReturnToGroupScan(const ScanModel& model, ScanState& s) {
    s.mode = kModelGroups;
    if (HasGroups(model, s)) {
        PageRef page{s, static_cast<std::size_t>(s.active)};
        ClampItem(model, page);  // unhighlighting the label reaches for it
        AdvanceGroup(model, page);
    }
    s.rest = static_cast<std::int16_t>(model.firstWait);
}

// The page that follows `page` in tab order, wrapping.
std::int8_t NextPage(const ScanState& s, std::int8_t page, bool forward) {
    const auto count = static_cast<int>(PageCount(s));
    if (count == 0) return -1;
    if (page < 0) page = static_cast<std::int8_t>(forward ? count - 1 : 0);
    return static_cast<std::int8_t>(forward ? (page + 1) % count : (page + count - 1) % count);
}

// What firing the label does to the text and the scanner.
bool Perform(const ScanModel& model, ScanState& s, int label, std::u32string& typed) {
    const LabelAction& action = model.actions[static_cast<std::size_t>(label)];
    switch (action.kind) {
        case LabelAction::kType: {
            const auto& text = action.typed[static_cast<std::size_t>(s.locks & 7)];
            if (!text) return false;
            typed += *text;
            return true;
        }
        case LabelAction::kNextPage:
        case LabelAction::kPrevPage:
            s.active = NextPage(s, s.active, action.kind == LabelAction::kNextPage);
            ReturnToGroupScan(model, s);
            return true;
        case LabelAction::kLock: s.locks = static_cast<std::int8_t>(s.locks ^ action.lockBit); return true;
        case LabelAction::kLoadSheet: {
            const ModelSheet& sheet = model.sheets[static_cast<std::size_t>(action.sheet)];
            for (std::size_t p = 0; p < PageCount(s); ++p)
                if (model.sheets[static_cast<std::size_t>(s.pages[p].sheet)].name == sheet.name)
                    return true;  // refused: a sheet of that name is loaded
            if (PageCount(s) == kMaxModelPages) return false;
            s.pages[PageCount(s)] = {static_cast<std::int16_t>(action.sheet), 0, 0};
            s.active = s.pageCount++;
            return true;
        }
        case LabelAction::kCloseSheet: {
            if (s.active < 0) return true;
            // The page after the closed one (wrapping) becomes active.
            const std::int8_t next = NextPage(s, s.active, true);
            const auto closed = static_cast<std::size_t>(s.active);
            std::copy(s.pages.begin() + static_cast<std::ptrdiff_t>(closed) + 1, s.pages.begin() + s.pageCount,
                      s.pages.begin() + static_cast<std::ptrdiff_t>(closed));
            s.pages[static_cast<std::size_t>(--s.pageCount)] = {};
            s.active = next == s.active ? -1 : static_cast<std::int8_t>(next > s.active ? next - 1 : next);
            return true;
        }
        case LabelAction::kNothing: return true;
        case LabelAction::kForbidden: return false;
    }
    return false;
}

}  // namespace

std::size_t ScanStateHash::operator()(const ScanState& s) const {
    std::size_t h = static_cast<std::size_t>(s.mode) | static_cast<std::size_t>(s.prev) << 2 |
                    static_cast<std::size_t>(s.locks) << 3 | static_cast<std::size_t>(s.active & 0xFF) << 6 |
                    static_cast<std::size_t>(static_cast<std::uint32_t>(s.dwell)) << 14;
    for (std::size_t p = 0; p < PageCount(s); ++p) {
        const auto& page = s.pages[p];
        const std::uint64_t v = static_cast<std::uint16_t>(page.sheet) | std::uint64_t{static_cast<std::uint16_t>(page.group)} << 16 |
                                std::uint64_t{static_cast<std::uint16_t>(page.item)} << 32;
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    }
    // splitmix64's finaliser: every bit reaches the low ones a table uses.
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

ScanState StartState(const ScanModel& model) {
    ScanState s;
    s.dwell = model.wait;
    s.since1 = s.since2 = static_cast<std::int16_t>(model.ignoreTicks);
    s.active = static_cast<std::int8_t>(model.activePage);
    for (int p = 0; p < model.startPages; ++p) {
        const auto& [group, item] = model.startCursors[static_cast<std::size_t>(p)];
        s.pages[static_cast<std::size_t>(p)] = {static_cast<std::int16_t>(p), static_cast<std::int16_t>(group),
                                                static_cast<std::int16_t>(item)};
    }
    s.pageCount = static_cast<std::int8_t>(model.startPages);
    return s;
}

int InputCount(const ScanModel& model) { return model.scanMethod == 1 ? 4 : 2; }

namespace {

// What one look at the switches found.
struct Edges {
    bool down1, press1, down2, press2;
};

// A look at the switches: a press is a switch going down, unless it comes too
// soon after the last accepted one (it is then held, but no press).
Edges Look(const ScanModel& model, ScanState& s, int input) {
    Edges e{(input & 1) != 0, false, (input & 2) != 0, false};
    const auto cap = static_cast<std::int16_t>(model.ignoreTicks);
    s.since1 = std::min<std::int16_t>(static_cast<std::int16_t>(s.since1 + 1), cap);
    s.since2 = std::min<std::int16_t>(static_cast<std::int16_t>(s.since2 + 1), cap);
    e.press1 = e.down1 && s.prev == 0 && s.since1 >= cap;
    e.press2 = e.down2 && s.prev2 == 0 && s.since2 >= cap;
    if (e.press1) s.since1 = 0;
    if (e.press2) s.since2 = 0;
    s.prev = e.down1 ? 1 : 0;  // recorded before anything fires, as the program does
    s.prev2 = e.down2 ? 1 : 0;
    return e;
}

class Machine {
public:
    Machine(const ScanModel& model, ScanState& s, std::u32string& typed, int& fired)
        : model_(model), s_(s), typed_(typed), fired_(fired) {}

    // What the switches do, by method; false once a forbidden label fired.
    bool Act(const Edges& e, bool atTick) {
        switch (model_.scanMethod) {
            case 1:
                if (e.press2) return Press();
                if (e.press1) return Step();
                if (atTick && s_.mode == kModelSelected) CountDwell();
                return true;
            case 2: {
                bool released = false;
                if (s_.holding && (!e.down1 || e.press1)) {
                    s_.holding = 0;
                    released = true;
                    if (s_.mode != kModelSelected && !Press()) return false;
                }
                if (e.press1) {
                    if (s_.mode == kModelSelected) return Press();
                    s_.holding = 1;  // the tick that first sees it down moves nothing
                } else if (atTick && !released) {
                    if (s_.holding && s_.mode != kModelSelected) return Step();
                    if (s_.mode == kModelSelected) CountDwell();
                }
                return true;
            }
            default:
                if (e.press1) return Press();
                if (atTick) return Idle();
                return true;
        }
    }

private:
    PageRef Page() { return PageRef{s_, static_cast<std::size_t>(s_.active)}; }

    bool Press() {
        switch (s_.mode) {
            case kModelGroups: EnterItemScan(model_, s_); return true;
            case kModelItems: s_.mode = kModelSelected; return true;
            default: return Fire();
        }
    }

    bool Step() {
        switch (s_.mode) {
            case kModelGroups: AdvanceGroup(model_, Page()); break;
            case kModelItems: AdvanceItem(model_, Page()); break;
            default: TimeOut(); break;
        }
        return true;
    }

    // An idle tick of automatic scanning.
    bool Idle() {
        if (s_.mode == kModelSelected) {
            CountDwell();
        } else if (s_.rest > 0) {
            --s_.rest;
        } else if (s_.mode == kModelItems && model_.scanLoops > 0 && WouldWrap() && ++s_.rounds >= model_.scanLoops) {
            ReturnToGroupScan(model_, s_);
        } else {
            return Step();
        }
        return true;
    }

    bool WouldWrap() {
        PageRef page = Page();
        return ClampItem(model_, page) + 1 >= static_cast<int>(GroupOf(model_, page).size());
    }

    bool Fire() {
        s_.dwell = model_.wait;
        PageRef page = Page();
        const int own = model_.sheets[static_cast<std::size_t>(page.Sheet())].repeatFire;
        const bool repeat = own >= 0 ? own == 1 : model_.repeatFire;
        fired_ = GroupOf(model_, page)[static_cast<std::size_t>(ClampItem(model_, page))];
        if (!Perform(model_, s_, fired_, typed_)) return false;
        if (!repeat && s_.mode == kModelSelected) TimeOut();
        return true;
    }

    void CountDwell() {
        if (--s_.dwell == 0) TimeOut();
    }

    void TimeOut() {
        s_.dwell = model_.wait;
        ReturnToGroupScan(model_, s_);
    }

    const ScanModel& model_;
    ScanState& s_;
    std::u32string& typed_;
    int& fired_;
};

}  // namespace

bool Tick(const ScanModel& model, ScanState& s, int input, std::u32string& typed, int& fired) {
    fired = -1;
    Machine machine(model, s, typed, fired);
    if (model.pressAtOnce) {
        // The switch is set as the interval begins: its press is acted on at
        // the first look, then the tick comes with the switch held.
        const Edges seen = Look(model, s, input);
        const bool released = model.scanMethod == 2 && s.holding && !seen.down1;
        if ((seen.press1 || seen.press2 || released) && HasGroups(model, s) && !machine.Act(seen, false)) return false;
        if (!HasGroups(model, s)) return true;
        return machine.Act({seen.down1, false, seen.down2, false}, true);
    }
    const Edges edges = Look(model, s, input);
    if (!HasGroups(model, s)) return true;
    return machine.Act(edges, true);
}

}  // namespace scankeys::tool
