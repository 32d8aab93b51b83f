#pragma once
// What firing a label does to the panel, written once. The core decides what
// a fired label changes: the pages (next, previous, a sheet loaded or
// refused, the page after a close), the locks, what the label writes (keys
// through the panel's one IME state, texts, predictions) and where a word
// ends. A FiringOutput carries the effects out: the panel's on the desktop
// and its windows, the sheet tool's by recording them, so that what `cost`
// plans is what the panel does.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "predict/predictor.h"
#include "text/ime_romaji.h"
#include "text/word_tracker.h"

namespace scankeys {

class ULabel;

// The most words the prediction slots are offered: slots beyond stay blank.
constexpr std::size_t kPredictionSlots = 9;

// What firing a label does, read once from the label as its sheet loaded it.
struct LabelAction {
    enum Kind : std::uint8_t {
        kNothing,     // no effect: an unbound command, code 0, an unknown kind, empty mouse data
        kMouse,       // a mouse action at the cursor: `keys` is its data
        kKeys,        // types `keys` with `modifiers` held
        kText,        // 212: types `text` as characters
        kPredict,     // 216: the rest of prediction `slot`'s word
        kNextPage,    // 194
        kPrevPage,    // 195
        kLoadSheet,   // 198: loads `sheetFile`
        kCloseSheet,  // 199
        kLock,        // 201-203: toggles `lockBit`
        kPause,       // 210
        kBell,        // 211
        kCommand,     // any other bound command (`code`): its own handler
    };
    // kKeys: the keys are held down with the sheet's locks, not fixed ones.
    static constexpr std::int32_t kSheetLocks = -1;

    Kind kind = kNothing;
    std::vector<std::uint8_t> keys;
    std::int32_t modifiers = kSheetLocks;  // kKeys: lock bits held (16-18 hold their own)
    std::int32_t lockBit = 0;
    std::int32_t slot = 0;  // kPredict: 1, 2, ...
    bool kana = false;      // kPredict: its sheet predicts kana (Prediction=ja)
    std::string text;       // kText: Shift_JIS
    std::string sheetFile;  // kLoadSheet: the full path, Shift_JIS
    std::int32_t code = 0;  // the command code of a command label

    // kKeys: the lock bits held over the keys with the sheet's locks these.
    std::int32_t ModifiersWith(std::int32_t locks) const { return modifiers == kSheetLocks ? locks : modifiers; }
};

// Reads the label's kind, record and bound handler.
LabelAction ActionOf(const ULabel& label);

// The panel's state that firing changes, as one value: the sheet tool copies
// it along every way it tries and compares keys.
struct FiringState {
    static constexpr std::int32_t kNoSheet = std::numeric_limits<std::int32_t>::min();

    std::int32_t LockFlags = 0;  // 1 Shift, 2 Ctrl, 4 Alt; 0 at the start and never saved
    // The one IME state: off at the start; a sheet that says ImeOn turns it
    // on or off when it becomes the active page, and 半/全 toggles it.
    ImeComposition ime;
    WordTracker words;  // followed while prediction is in use
    bool followsWords = false;  // prediction is in use; the same along a run, so no part of a key
    std::int32_t imeSheet = kNoSheet;  // the active sheet whose ImeOn was last followed

    template <class Self, class Io>
    static void KeyFields(Self& state, Io& io, bool withWords) {
        io.Field(state.LockFlags);
        ImeComposition::KeyFields(state.ime, io);
        io.Field(state.imeSheet);
        if (withWords) WordTracker::KeyFields(state.words, io);
    }
};

// What the core asks of the panel, or of the sheet tool's record of it.
// Every bool answer is false when the sheet tool does not follow the way
// (the panel always goes on).
class FiringOutput {
public:
    virtual ~FiringOutput() = default;

    // To the desktop.
    virtual bool SendKeys(const std::vector<std::uint8_t>& keys, std::int32_t modifiers) = 0;
    virtual bool TypeText(std::string_view cp932) = 0;
    virtual bool Mouse(const std::vector<std::uint8_t>& data) = 0;
    // Any other command.
    virtual bool Command(const LabelAction& action) = 0;
    // What the user wrote, step by step: each key as the IME state took it,
    // and characters sent as they are.
    virtual bool Wrote(const KeyStep& step) = 0;
    virtual bool WroteText(std::u32string_view text) = 0;

    // The pages, by index in tab order; -1 for none.
    virtual std::int32_t PageCount() = 0;
    virtual std::int32_t ActivePage() = 0;
    virtual std::string PageName(std::int32_t page) = 0;
    virtual void SetActivePage(std::int32_t page) = 0;
    // Group scanning again on the active page (the scanner's).
    virtual void ReturnToGroupScan() = 0;
    // The name a label data file's sheet would have (nothing: the tool does
    // not follow it), and the file loaded as a new last page with its
    // commands bound and the panel's locks: false when its loading refused
    // it (label_num 0 or less). A file whose loading fails raises its error.
    virtual std::optional<std::string> SheetNameOf(const std::string& file) = 0;
    virtual bool AddSheet(const std::string& file) = 0;
    // Destroys the page; the one after it becomes active (ui::ActiveAfterRemoving).
    virtual bool ClosePage(std::int32_t page) = 0;
    // The locks changed: indicators, and every sheet's copy.
    virtual void LocksChanged(std::int32_t locks) = 0;
    virtual void Pause() = 0;
    virtual void Bell() = 0;
    // The words the prediction slots offer for the word being written, the
    // same the slots show; null when the language has no dictionary.
    virtual const std::vector<Prediction>* Offered(bool kana, const WordTracker& words) = 0;
    // Whether the foreground window changed since the last firing (another
    // window's word is not this one).
    virtual bool ForegroundChanged() { return false; }
};

// Fires the action: false when the output stopped following it. Only what
// may move the caret or the focus ends the word being written (a mouse
// action, a key that moves or edits, a shortcut, another window at the next
// firing); a page change or any other command leaves the window being
// written into as it was, and the word goes on.
bool FireAction(const LabelAction& action, FiringState& state, FiringOutput& out);

// The active page's sheet (as its driver names it; FiringState::kNoSheet for
// none) and what it says of the IME: when it is not the sheet last followed,
// its ImeOn sets the IME state. False when the output stops following.
bool FollowActivePage(FiringState& state, std::int32_t sheet, std::optional<bool> imeOn, FiringOutput& out);

}  // namespace scankeys
