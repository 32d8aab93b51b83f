#pragma once
// The scanner: the whole scanning state machine as one value. Ticks and the
// switches' edges (with the time, for the methods that need it) go in; what
// the window must do comes out through a ScanOutput: paint a group or a
// label, set the bar, say something, fire the label under a page's cursor.
// It makes no OS call and knows no window, so the panel, the simulation and
// the typing-cost search all run this one. A copy continues exactly as the
// original; two scanners with equal keys (Key) answer everything alike.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "scan/scan_key.h"
#include "scan/switch_input.h"

namespace scankeys {

enum ScanModeValue : std::int32_t { ScanGroups = 0, ScanItems = 1, ItemSelected = 2 };
// The setting ScanMethod: how the switches move the highlight.
enum ScanMethodValue : std::int32_t { AutomaticScan = 0, StepScan = 1, HoldToScan = 2 };
// The setting ResumeAt: where group scanning goes on after a firing that
// ends the choice and after the dwell runs out.
enum ResumeAtValue : std::int32_t { ResumeAtNextGroup = 0, ResumeAtFirstGroup = 1, ResumeAtSameGroup = 2 };

// The settings the scanner reads (the switches keep their own).
struct ScanSettings {
    std::int32_t Wait = 5;  // dwell ticks of a chosen label
    std::int32_t ScanMethod = AutomaticScan;
    bool PressAtOnce = false;    // a press acts when it is seen, not at the next tick
    std::int32_t FirstWait = 0;  // extra ticks on the first group or label of a round
    std::int32_t ScanLoops = 0;  // rounds of a group's labels before it is left (0: never)
    bool RepeatFire = true;      // a chosen label fires on every press until the dwell ends
    bool FireOnChoose = false;   // the press that chooses a label fires it too
    std::int32_t ResumeAt = ResumeAtNextGroup;
    std::int32_t FirstItemWait = 0;  // extra ticks on the first label after entering a group
    bool operator==(const ScanSettings&) const = default;
};

// What a sheet's own [def] says of the settings; -1: the setting decides.
struct SheetScanSettings {
    std::int32_t RepeatFire = -1, FireOnChoose = -1, ResumeAt = -1, FirstItemWait = -1;
};

// One page as the scanner knows it: the sheet shown there (an id its driver
// gives) and the sheet's scan cursor. A new page's cursor stands on the
// first group and its first label, with nothing highlighted.
struct ScanPage {
    std::int32_t sheet = 0;
    std::int32_t CurrentGroup = 0;  // index of the group in scanning order
    std::int32_t ItemIndex = 0;     // within the group; taken as 0 when outside it
    bool operator==(const ScanPage&) const = default;

    template <class Self, class Io>
    static void KeyFields(Self& page, Io& io) {
        io.Field(page.sheet);
        io.Field(page.CurrentGroup);
        io.Field(page.ItemIndex);
    }
};

// What the scanner asks of whoever shows the sheets. Every page handed to
// it is a page of the scanner's at that moment.
class ScanOutput {
public:
    virtual ~ScanOutput() = default;
    // The sheet's groups in scanning order: how many, and each one's labels.
    virtual std::int32_t GroupCount(std::int32_t sheet) = 0;
    virtual std::int32_t GroupSize(std::int32_t sheet, std::int32_t group) = 0;
    // The settings the sheet sets for itself.
    virtual SheetScanSettings SheetSettings(std::int32_t sheet) = 0;
    // The page's current group, or the label under its cursor, highlighted or not.
    virtual void PaintGroup(const ScanPage&, bool highlighted) = 0;
    virtual void PaintItem(const ScanPage&, bool highlighted) = 0;
    // The progress bar, 0 to 100.
    virtual void SetBar(std::int32_t position) = 0;
    // What the highlight moved to, or the label just chosen.
    virtual void SayGroup(const ScanPage&) = 0;
    virtual void SayItem(const ScanPage&) = 0;
    // Fires the label under the page's cursor. Anything may happen meanwhile,
    // to the scanner too (page changes, nested ticks); false when scanning
    // must not go on (the program is ending).
    virtual bool Fire(const ScanPage&) = 0;
    // A press is about to be acted on between ticks (PressAtOnce).
    virtual void ActingAtOnce() {}
    // A press the window takes for itself (it answers a box of its own):
    // true when it did, and the press then does nothing else.
    virtual bool TakePress() { return false; }
    // A press now waits for its release before it acts, since a hold of the
    // switch may yet turn out to cancel a dialog (DropHeldPresses).
    virtual bool PressesWaitForRelease() { return false; }
    // Scanning is paused, or goes on again.
    virtual void ShowPaused(bool) {}
    // The call bell starts, or stops.
    virtual void Bell(bool) {}
};

// The pages in tab order. Most panels have a handful: those live inside
// the value, so copying a scanner seldom allocates.
class ScanPages {
public:
    ScanPages() = default;
    ScanPages(const ScanPages& other) { *this = other; }
    ScanPages& operator=(const ScanPages& other);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ScanPage* data() { return size_ <= kInline ? inline_.data() : heap_.data(); }
    const ScanPage* data() const { return size_ <= kInline ? inline_.data() : heap_.data(); }
    ScanPage& operator[](std::size_t i) { return data()[i]; }
    const ScanPage& operator[](std::size_t i) const { return data()[i]; }
    void Assign(std::span<const ScanPage> pages);
    // n pages; those beyond the old size are new.
    void Resize(std::size_t n);

private:
    static constexpr std::size_t kInline = 6;
    std::size_t size_ = 0;
    std::array<ScanPage, kInline> inline_{};
    std::vector<ScanPage> heap_;
};

class Scanner {
public:
    ScanSettings settings;
    std::int32_t ScanMode = ScanGroups;
    std::int32_t DwellCount = 5;
    std::int32_t RestCount = 0;   // idle ticks the highlight still rests (FirstWait)
    std::int32_t RoundCount = 0;  // rounds of the group's labels since EnterItemScan (ScanLoops)
    bool Holding = false;         // hold-to-scan: a hold that began while scanning is on
    bool Paused = false;          // nothing moves until the next press, which only resumes
    bool Ringing = false;         // the call bell sounds until the next press, which only stops it
    bool Started = false;         // the switches have been acted on since the start
    // The first switch and step scanning's second.
    std::array<SwitchInput, 2> switches;

    // The pages in tab order, by their sheets' ids, and the active one (-1:
    // none). A sheet that was on a page before keeps its cursor.
    void SetPages(std::span<const std::int32_t> sheets, std::int32_t active);
    std::size_t PageCount() const { return pages_.size(); }
    const ScanPage& Page(std::size_t index) const { return pages_[index]; }
    std::int32_t ActivePage() const { return active_; }
    // The cursor of the page showing the sheet, or null.
    const ScanPage* CursorOf(std::int32_t sheet) const;
    ScanPage* CursorOf(std::int32_t sheet) { return const_cast<ScanPage*>(std::as_const(*this).CursorOf(sheet)); }

    // A tick at nowMs with the joystick's buttons as read (0 when it does not
    // answer): the switches' edges, then the method's move.
    void ScanTick(ScanOutput& out, std::uint32_t joystickButtons, std::int64_t nowMs);
    // PressAtOnce: acts on a press (or hold-to-scan's release) seen since the
    // last look; false when there was none.
    bool ActAtOnce(ScanOutput& out, std::int64_t nowMs);
    void EnterItemScan(ScanOutput& out);
    void ReturnToGroupScan(ScanOutput& out);
    // Stops scanning: nothing highlighted, no dwell, until the next press.
    void Pause(ScanOutput& out);
    // Starts the call bell; scanning goes on.
    void Ring(ScanOutput& out);
    // The time of the last look at the switches.
    std::int64_t LastLook() const { return lastLook_; }
    // The presses waiting for their release (PressesWaitForRelease) are
    // forgotten: their hold cancelled a dialog, and does nothing else.
    void DropHeldPresses() { heldBack_ = {false, false}; }

    // Everything that decides what the scanner does from here: equal keys,
    // equal futures (times relative to the last look).
    void AppendKey(KeyWriter& key) const;
    std::string Key() const;
    bool operator==(const Scanner& other) const { return Key() == other.Key(); }
    // Makes this scanner the one whose key the reader holds, its last look
    // at the reader's time.
    void RestoreKey(KeyReader& key);

private:
    template <class Self, class Io>
    static void KeyFields(Self& scanner, Io& io) {
        auto& settings = scanner.settings;
        io.Config(settings.Wait);
        io.Config(settings.ScanMethod);
        io.Config(settings.PressAtOnce);
        io.Config(settings.FirstWait);
        io.Config(settings.ScanLoops);
        io.Config(settings.RepeatFire);
        io.Config(settings.FireOnChoose);
        io.Config(settings.ResumeAt);
        io.Config(settings.FirstItemWait);
        io.Field(scanner.ScanMode);
        io.Field(scanner.DwellCount);
        io.Field(scanner.RestCount);
        io.Field(scanner.RoundCount);
        io.Field(scanner.Holding);
        io.Field(scanner.Paused);
        io.Field(scanner.Ringing);
        io.Field(scanner.Started);
        io.Field(scanner.active_);
        PageFields(scanner.pages_, io);
        for (auto& input : scanner.switches) SwitchInput::KeyFields(input, io);
    }
    static void PageFields(const ScanPages& pages, KeyWriter& io);
    static void PageFields(ScanPages& pages, KeyReader& io);

    // The active page when it has groups to scan, or null.
    ScanPage* Scanned(ScanOutput& out);
    // The settings on the page, with what its sheet sets for itself.
    ScanSettings On(ScanOutput& out, const ScanPage& page) const;
    // A press while paused or ringing does only that: true when it did.
    bool TakenByPauseOrBell(ScanOutput& out, const SwitchEdges& edges);
    // Group scanning again, on the group `resume` says.
    void ReturnToGroups(ScanOutput& out, std::int32_t resume);
    void ActOnSwitches(ScanOutput& out, const SwitchEdges& edges, bool atTick);
    // A press that must wait for its release is kept back, and given once
    // the switch is up again (a look that then sees it up and pressed).
    void HoldBack(ScanOutput& out, SwitchEdges& edges);
    void AutomaticScanning(ScanOutput& out, const SwitchEdges& edges, bool atTick);
    void StepScanning(ScanOutput& out, const SwitchEdges& edges, bool atTick);
    void HoldToScanning(ScanOutput& out, const SwitchEdges& edges, bool atTick);
    void Press(ScanOutput& out);
    void Step(ScanOutput& out);
    void IdleTick(ScanOutput& out);
    void Fire(ScanOutput& out);
    void CountDwell(ScanOutput& out);
    void TimeOut(ScanOutput& out);
    // The cursor's moves on the scanned page, painting as they go.
    std::int32_t& ClampedItem(ScanOutput& out, ScanPage& page);
    void AdvanceGroup(ScanOutput& out, ScanPage& page);
    void AdvanceItem(ScanOutput& out, ScanPage& page);
    bool ItemWouldWrap(ScanOutput& out, ScanPage& page);

    ScanPages pages_;
    std::int32_t active_ = -1;
    std::int64_t lastLook_ = 0;
    std::uint64_t selection_ = 0;  // counts the choices of a label; no part of the key
    // Each switch's press that waits for its release; none outside a
    // dialog, so no part of the key.
    std::array<bool, 2> heldBack_{false, false};
};

struct ScannerHash {
    std::size_t operator()(const Scanner& scanner) const;
};

}  // namespace scankeys
