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
    if (!HasGroups(model, s)) return;
    PageRef page{s, static_cast<std::size_t>(s.active)};
    page.Item() = static_cast<std::int16_t>(GroupOf(model, page).size() - 1);
    AdvanceItem(model, page);
}

void ReturnToGroupScan(const ScanModel& model, ScanState& s) {
    s.mode = kModelGroups;
    if (!HasGroups(model, s)) return;
    PageRef page{s, static_cast<std::size_t>(s.active)};
    ClampItem(model, page);  // unhighlighting the label reaches for it
    AdvanceGroup(model, page);
}

// The page that follows `page` in tab order, wrapping.
std::int8_t NextPage(const ScanState& s, std::int8_t page, bool forward) {
    const auto count = static_cast<int>(PageCount(s));
    if (count == 0) return -1;
    if (page < 0) page = static_cast<std::int8_t>(forward ? count - 1 : 0);
    return static_cast<std::int8_t>(forward ? (page + 1) % count : (page + count - 1) % count);
}

bool Fire(const ScanModel& model, ScanState& s, int label, std::u32string& typed) {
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
    s.active = static_cast<std::int8_t>(model.activePage);
    for (int p = 0; p < model.startPages; ++p) {
        const auto& [group, item] = model.startCursors[static_cast<std::size_t>(p)];
        s.pages[static_cast<std::size_t>(p)] = {static_cast<std::int16_t>(p), static_cast<std::int16_t>(group),
                                                static_cast<std::int16_t>(item)};
    }
    s.pageCount = static_cast<std::int8_t>(model.startPages);
    return s;
}

bool Tick(const ScanModel& model, ScanState& s, bool down, std::u32string& typed, int& fired) {
    fired = -1;
    const bool press = down && s.prev == 0;
    s.prev = down ? 1 : 0;  // recorded before anything fires, as the program does
    if (!HasGroups(model, s)) return true;
    PageRef page{s, static_cast<std::size_t>(s.active)};
    if (press) {
        switch (s.mode) {
            case kModelGroups: EnterItemScan(model, s); return true;
            case kModelItems: s.mode = kModelSelected; return true;
            default:
                s.dwell = model.wait;
                fired = GroupOf(model, page)[static_cast<std::size_t>(ClampItem(model, page))];
                return Fire(model, s, fired, typed);
        }
    }
    switch (s.mode) {
        case kModelGroups: AdvanceGroup(model, page); break;
        case kModelItems: AdvanceItem(model, page); break;
        default:
            if (--s.dwell == 0) {
                s.dwell = model.wait;
                ReturnToGroupScan(model, s);
            }
            break;
    }
    return true;
}

}  // namespace scankeys::tool
