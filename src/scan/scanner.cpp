// The scanning state machine: every tick turns the switches and the passing
// of time into moves of the active page's scan cursor and firings. A tick
// first reads the switches into this tick's edges, then acts by ScanMethod;
// a press acted on at once (PressAtOnce) takes the same road without the
// tick's idle step.
#include "scan/scanner.h"

#include <algorithm>

#include "scan/scan_key.h"

namespace scankeys {

ScanPages& ScanPages::operator=(const ScanPages& other) {
    if (this != &other) Assign({other.data(), other.size()});
    return *this;
}

void ScanPages::Assign(std::span<const ScanPage> pages) {
    if (pages.size() <= kInline) {
        std::copy(pages.begin(), pages.end(), inline_.begin());
        heap_.clear();
    } else {
        heap_.assign(pages.begin(), pages.end());
    }
    size_ = pages.size();
}

void ScanPages::Resize(std::size_t n) {
    if (n <= kInline) {
        if (size_ > kInline) std::copy(heap_.begin(), heap_.begin() + static_cast<std::ptrdiff_t>(n), inline_.begin());
        heap_.clear();
    } else {
        if (size_ <= kInline) heap_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_));
        heap_.resize(n);
    }
    size_ = n;
}

void Scanner::SetPages(std::span<const std::int32_t> sheets, std::int32_t active) {
    active_ = active >= 0 && static_cast<std::size_t>(active) < sheets.size() ? active : -1;
    const bool same = sheets.size() == pages_.size() &&
                      std::equal(sheets.begin(), sheets.end(), pages_.data(),
                                 [](std::int32_t sheet, const ScanPage& page) { return sheet == page.sheet; });
    if (same) return;
    std::vector<ScanPage> pages;
    pages.reserve(sheets.size());
    for (std::int32_t sheet : sheets) {
        const ScanPage* known = CursorOf(sheet);
        pages.push_back(known ? *known : ScanPage{sheet, 0, 0});
    }
    pages_.Assign(pages);
}

const ScanPage* Scanner::CursorOf(std::int32_t sheet) const {
    for (std::size_t p = 0; p < pages_.size(); ++p)
        if (pages_[p].sheet == sheet) return &pages_[p];
    return nullptr;
}

ScanPage* Scanner::Scanned(ScanOutput& out) {
    if (active_ < 0) return nullptr;
    ScanPage& page = pages_[static_cast<std::size_t>(active_)];
    return out.GroupCount(page.sheet) > 0 ? &page : nullptr;
}

void Scanner::ScanTick(ScanOutput& out, std::uint32_t joystickButtons, std::int64_t nowMs) {
    for (SwitchInput& input : switches) input.SetJoystick(joystickButtons, nowMs);
    // Recorded before anything fires: a tick nested in the firing, or the
    // tick after a firing that failed, then sees the switch as held and
    // cannot take the same press for a new one.
    SwitchEdges edges{switches[0].TakeForTick(nowMs), switches[1].TakeForTick(nowMs)};
    lastLook_ = nowMs;
    HoldBack(out, edges);
    if ((edges.first.press || edges.second.press) && out.TakePress()) return;
    if (Scanned(out)) ActOnSwitches(out, edges, true);  // else nothing to scan
}

bool Scanner::ActAtOnce(ScanOutput& out, std::int64_t nowMs) {
    SwitchEdges edges{switches[0].TakeNow(nowMs), switches[1].TakeNow(nowMs)};
    lastLook_ = nowMs;
    const bool down[2] = {edges.first.down, edges.second.down};
    HoldBack(out, edges);
    const bool released = settings.ScanMethod == HoldToScan && Holding && !edges.first.down;
    if (!edges.first.press && !edges.second.press && !released) return false;
    // Recorded before anything fires, as a tick records it.
    switches[0].PrevButton = down[0] ? 1 : 0;
    switches[1].PrevButton = down[1] ? 1 : 0;
    if ((edges.first.press || edges.second.press) && out.TakePress()) return true;
    out.ActingAtOnce();
    if (Scanned(out)) ActOnSwitches(out, edges, false);
    return true;
}

void Scanner::HoldBack(ScanOutput& out, SwitchEdges& edges) {
    SwitchReading* readings[2] = {&edges.first, &edges.second};
    const bool wait = (edges.first.press || edges.second.press) && out.PressesWaitForRelease();
    for (std::size_t i = 0; i < 2; ++i) {
        SwitchReading& reading = *readings[i];
        if (reading.press && wait) heldBack_[i] = true;
        if (!heldBack_[i]) continue;
        // Held: nothing yet. Up again: the press, as a tap between looks.
        reading.press = !reading.down;
        if (!reading.down) heldBack_[i] = false;
        reading.down = false;
    }
}

ScanSettings Scanner::On(ScanOutput& out, const ScanPage& page) const {
    ScanSettings on = settings;
    const SheetScanSettings own = out.SheetSettings(page.sheet);
    if (own.RepeatFire >= 0) on.RepeatFire = own.RepeatFire == 1;
    if (own.FireOnChoose >= 0) on.FireOnChoose = own.FireOnChoose == 1;
    if (own.ResumeAt >= 0) on.ResumeAt = own.ResumeAt;
    if (own.FirstItemWait >= 0) on.FirstItemWait = own.FirstItemWait;
    return on;
}

bool Scanner::TakenByPauseOrBell(ScanOutput& out, const SwitchEdges& edges) {
    if (!edges.first.press && !edges.second.press) return false;
    if (Ringing) {
        Ringing = false;
        out.Bell(false);
        return true;
    }
    if (!Paused) return false;
    Paused = false;
    out.ShowPaused(false);
    Holding = false;
    ScanMode = ScanGroups;
    if (ScanPage* page = Scanned(out)) {
        page->CurrentGroup = 0;
        out.PaintGroup(*page, true);
        out.SayGroup(*page);
    }
    RestCount = settings.FirstWait;
    return true;
}

void Scanner::ActOnSwitches(ScanOutput& out, const SwitchEdges& edges, bool atTick) {
    if (TakenByPauseOrBell(out, edges) || Paused) return;
    switch (settings.ScanMethod) {
        case StepScan: StepScanning(out, edges, atTick); break;
        case HoldToScan: HoldToScanning(out, edges, atTick); break;
        default: AutomaticScanning(out, edges, atTick); break;
    }
    Started = true;
}

// The first switch's press does what the mode says; idle ticks move the
// highlight or count the dwell down.
void Scanner::AutomaticScanning(ScanOutput& out, const SwitchEdges& edges, bool atTick) {
    if (edges.first.press) {
        Press(out);
    } else if (atTick) {
        IdleTick(out);
    }
}

// The first switch moves the highlight one step, the second chooses; ticks
// only count the dwell down. Both at once: the choice.
void Scanner::StepScanning(ScanOutput& out, const SwitchEdges& edges, bool atTick) {
    if (edges.second.press) {
        Press(out);
    } else if (edges.first.press) {
        Step(out);
    } else if (atTick && ScanMode == ItemSelected) {
        CountDwell(out);
    }
}

// While a hold that began in ScanGroups or ScanItems lasts, each tick moves
// the highlight one step; its release chooses. A press in ItemSelected fires,
// and every other tick there counts the dwell down. A switch let go and
// pressed again between two ticks is a release, then a press.
void Scanner::HoldToScanning(ScanOutput& out, const SwitchEdges& edges, bool atTick) {
    bool released = false;
    if (Holding && (!edges.first.down || edges.first.press)) {
        Holding = false;
        released = true;
        if (ScanMode != ItemSelected) Press(out);
    }
    if (edges.first.press) {
        if (ScanMode == ItemSelected) {
            Press(out);
        } else {
            Holding = true;  // the tick that first sees it down moves nothing
        }
    } else if (atTick && !released) {
        if (Holding && ScanMode != ItemSelected) {
            Step(out);
        } else if (ScanMode == ItemSelected) {
            CountDwell(out);
        }
    }
}

// A press: enter the group, choose the label, or fire it.
void Scanner::Press(ScanOutput& out) {
    switch (ScanMode) {
        case ScanGroups: EnterItemScan(out); break;
        case ScanItems:
            ScanMode = ItemSelected;
            ++selection_;
            out.SetBar(100);
            if (ScanPage* page = Scanned(out)) {
                ClampedItem(out, *page);
                out.SayItem(*page);  // the choice
                if (On(out, *page).FireOnChoose) Fire(out);
            }
            break;
        default: Fire(out); break;
    }
}

// One step of the highlight; in ItemSelected the dwell ends at once.
void Scanner::Step(ScanOutput& out) {
    ScanPage* page = Scanned(out);
    switch (ScanMode) {
        case ScanGroups:
            if (!page) return;
            AdvanceGroup(out, *page);
            out.SayGroup(*page);
            break;
        case ScanItems:
            if (!page) return;
            AdvanceItem(out, *page);
            out.SayItem(*page);
            break;
        default: TimeOut(out); break;
    }
}

// An idle tick of automatic scanning: a rest on the first place of a round,
// a step, the end of the group's rounds, or the dwell.
void Scanner::IdleTick(ScanOutput& out) {
    if (ScanMode == ItemSelected) {
        CountDwell(out);
    } else if (RestCount > 0) {
        --RestCount;
    } else if (ScanMode == ScanGroups && !Started && settings.FirstWait > 0) {
        // The first round after the start begins on the first group, with
        // its rest, as every round after a return does.
        ScanPage& page = *Scanned(out);
        out.PaintGroup(page, true);
        out.SayGroup(page);
        RestCount = settings.FirstWait;
    } else if (ScanMode == ScanItems && settings.ScanLoops > 0 && Scanned(out) && ItemWouldWrap(out, *Scanned(out)) &&
               ++RoundCount >= settings.ScanLoops) {
        ReturnToGroupScan(out);
    } else {
        Step(out);
    }
}

void Scanner::Fire(ScanOutput& out) {
    DwellCount = settings.Wait;
    ScanPage* page = Scanned(out);
    if (!page) return;
    ClampedItem(out, *page);
    // Decided before the firing, which may close the sheet.
    const bool repeat = On(out, *page).RepeatFire;
    const std::uint64_t selection = selection_;
    // A copy: the firing may change the pages, and this one with them.
    if (!out.Fire(ScanPage(*page))) return;
    // Without repeats scanning goes on at once, unless a command or a tick
    // nested in the firing has already moved the scanner on.
    if (!repeat && ScanMode == ItemSelected && selection_ == selection) TimeOut(out);
}

void Scanner::CountDwell(ScanOutput& out) {
    if (--DwellCount != 0) {
        // In 64 bits: a long dwell times 100 does not fit in 32.
        out.SetBar(static_cast<std::int32_t>(std::int64_t{DwellCount} * 100 / settings.Wait));
    } else {
        TimeOut(out);
    }
}

void Scanner::TimeOut(ScanOutput& out) {
    out.SetBar(0);
    const ScanPage* page = Scanned(out);
    ReturnToGroups(out, page ? On(out, *page).ResumeAt : ResumeAtNextGroup);
}

void Scanner::EnterItemScan(ScanOutput& out) {
    ScanMode = ScanItems;
    if (ScanPage* page = Scanned(out)) {
        out.PaintGroup(*page, false);
        page->ItemIndex = out.GroupSize(page->sheet, page->CurrentGroup) - 1;
        AdvanceItem(out, *page);
        out.SayItem(*page);
    }
    out.SetBar(0);
    const ScanPage* page = Scanned(out);
    RestCount = settings.FirstWait + (page ? On(out, *page).FirstItemWait : 0);
    RoundCount = 0;
}

void Scanner::ReturnToGroupScan(ScanOutput& out) { ReturnToGroups(out, ResumeAtNextGroup); }

void Scanner::ReturnToGroups(ScanOutput& out, std::int32_t resume) {
    // Whatever ended the choice ends its dwell: ticks nested in a firing
    // (a dialog's) may have counted it down before a page change.
    ScanMode = ScanGroups;
    DwellCount = settings.Wait;
    if (ScanPage* page = Scanned(out)) {
        ClampedItem(out, *page);
        out.PaintItem(*page, false);
        if (resume == ResumeAtNextGroup) {
            AdvanceGroup(out, *page);
        } else {
            out.PaintGroup(*page, false);
            if (resume == ResumeAtFirstGroup) page->CurrentGroup = 0;
            out.PaintGroup(*page, true);
        }
        out.SayGroup(*page);
    }
    out.SetBar(0);
    RestCount = settings.FirstWait;
}

void Scanner::Pause(ScanOutput& out) {
    if (ScanPage* page = Scanned(out)) {
        if (ScanMode == ScanGroups) {
            out.PaintGroup(*page, false);
        } else {
            ClampedItem(out, *page);
            out.PaintItem(*page, false);
        }
    }
    ScanMode = ScanGroups;
    DwellCount = settings.Wait;
    RestCount = RoundCount = 0;
    Holding = false;
    out.SetBar(0);
    if (!Paused) out.ShowPaused(true);
    Paused = true;
}

void Scanner::Ring(ScanOutput& out) {
    if (!Ringing) out.Bell(true);
    Ringing = true;
}

// The label index, first put back to 0 when it lies outside the group
// (after a page change while choosing, say).
std::int32_t& Scanner::ClampedItem(ScanOutput& out, ScanPage& page) {
    if (page.ItemIndex < 0 || page.ItemIndex >= out.GroupSize(page.sheet, page.CurrentGroup)) page.ItemIndex = 0;
    return page.ItemIndex;
}

void Scanner::AdvanceGroup(ScanOutput& out, ScanPage& page) {
    out.PaintGroup(page, false);
    if (++page.CurrentGroup >= out.GroupCount(page.sheet)) page.CurrentGroup = 0;
    out.PaintGroup(page, true);
}

void Scanner::AdvanceItem(ScanOutput& out, ScanPage& page) {
    ClampedItem(out, page);
    out.PaintItem(page, false);
    if (++page.ItemIndex >= out.GroupSize(page.sheet, page.CurrentGroup)) page.ItemIndex = 0;
    out.PaintItem(page, true);
}

bool Scanner::ItemWouldWrap(ScanOutput& out, ScanPage& page) {
    return ClampedItem(out, page) + 1 >= out.GroupSize(page.sheet, page.CurrentGroup);
}

void Scanner::PageFields(const ScanPages& pages, KeyWriter& io) {
    io.Add(static_cast<std::int32_t>(pages.size()));
    const ScanPage* page = pages.data();
    for (std::size_t p = 0; p < pages.size(); ++p) ScanPage::KeyFields(page[p], io);
}

void Scanner::PageFields(ScanPages& pages, KeyReader& io) {
    pages.Resize(static_cast<std::size_t>(std::max(0, io.Next())));
    ScanPage* page = pages.data();
    for (std::size_t p = 0; p < pages.size(); ++p) ScanPage::KeyFields(page[p], io);
}

void Scanner::AppendKey(KeyWriter& key) const {
    key.SetNow(lastLook_);
    KeyFields(*this, key);
}

void Scanner::RestoreKey(KeyReader& key) {
    KeyFields(*this, key);
    lastLook_ = key.Now();
}

std::string Scanner::Key() const {
    std::string key;
    KeyWriter writer(key);
    AppendKey(writer);
    return key;
}

std::size_t ScannerHash::operator()(const Scanner& scanner) const { return std::hash<std::string>{}(scanner.Key()); }

}  // namespace scankeys
