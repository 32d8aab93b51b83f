#include "panel/firing.h"

#include "base/text.h"
#include "labels/synthesis.h"
#include "labels/ulabel.h"
#include "sheets/command_codes.h"
#include "sheets/utabsheet.h"
#include "text/keyboard_jp109.h"
#include "ui/page_order.h"

namespace scankeys {
namespace {

// A word being written is keyed with as much as the prediction can use: no
// word it knows is longer than 96 bytes, and it completes kana tails of a
// third of that.
static_assert(UserWords::kMaxWordBytes <= WordTracker::kKeyedWord &&
              UserWords::kMaxWordBytes / 3 <= WordTracker::kKanaTail);

LabelAction Command(const ULabel& label) {
    LabelAction action;
    action.code = label.CommandCode;
    // A code without a handler does nothing, as its firing does.
    if (!label.CommandHandler) return action;
    switch (label.CommandCode) {
        case CmdNone: return action;
        case CmdShiftKeys:
        case CmdCtrlKeys:
        case CmdAltKeys:
            action.kind = LabelAction::kKeys;
            action.keys = label.KeyData;
            // Held alone, whatever the locks.
            action.modifiers = label.CommandCode == CmdShiftKeys ? LockShift
                               : label.CommandCode == CmdCtrlKeys ? LockCtrl
                                                                  : LockAlt;
            return action;
        case CmdTypeText:
            action.kind = LabelAction::kText;
            action.text = label.Text;
            return action;
        case CmdPredict: {
            action.kind = LabelAction::kPredict;
            action.slot = label.PredictionSlot;
            const auto* sheet = dynamic_cast<const UTabSheet*>(label.Parent());
            action.kana = sheet && sheet->PredictsKana;
            return action;
        }
        case CmdNextSheet: action.kind = LabelAction::kNextPage; return action;
        case CmdPrevSheet: action.kind = LabelAction::kPrevPage; return action;
        case CmdLoadSheet:
            action.kind = LabelAction::kLoadSheet;
            action.sheetFile = label.SheetFile;
            return action;
        case CmdCloseSheet: action.kind = LabelAction::kCloseSheet; return action;
        case CmdShiftLock:
        case CmdCtrlLock:
        case CmdAltLock:
            action.kind = LabelAction::kLock;
            action.lockBit = label.CommandCode == CmdShiftLock ? LockShift
                             : label.CommandCode == CmdCtrlLock ? LockCtrl
                                                                : LockAlt;
            return action;
        case CmdPause: action.kind = LabelAction::kPause; return action;
        case CmdCallBell: action.kind = LabelAction::kBell; return action;
        default: action.kind = LabelAction::kCommand; return action;
    }
}

// Each key as the IME state takes it, to the word and to the output. Keys
// held with Ctrl or Alt are shortcuts: they write nothing.
bool WriteKeys(const std::vector<std::uint8_t>& keys, std::int32_t modifiers, FiringState& state,
               FiringOutput& out) {
    const bool shortcut = (modifiers & (LockCtrl | LockAlt)) != 0;
    for (const std::uint8_t key : keys) {
        KeyStep step;
        if (shortcut) {
            step.key = key;
            step.kind = KeyStep::kNoText;
            step.wasOn = step.isOn = state.ime.IsOn();
            state.ime.Drop();
        } else {
            step = TypeKey(state.ime, key, (modifiers & LockShift) != 0);
        }
        if (state.followsWords) state.words.Key(step);
        if (!out.Wrote(step)) return false;
    }
    return true;
}

// Characters sent as they are: romaji pending stays letters, and ends the word.
bool WriteText(std::u32string_view text, FiringState& state, FiringOutput& out) {
    std::u32string written = EndRomajiAsLetters(state.ime);
    if (!written.empty() && state.followsWords) state.words.Break();
    if (state.followsWords) state.words.Text(text, state.ime.IsOn());
    written += text;
    return out.WroteText(written);
}

// A prediction slot: the rest of its word. Letters: the rest and a space.
// Kana: their romaji into the IME, which then holds the whole reading for
// 変換; the word ends there, the composition goes on. A blank slot, or
// romaji waiting to become kana, fires nothing.
bool FirePrediction(const LabelAction& action, FiringState& state, FiringOutput& out) {
    if (!state.followsWords || action.slot < 1 || !state.ime.Pending().empty()) return true;
    const std::vector<Prediction>* offered = out.Offered(action.kana, state.words);
    const auto slot = static_cast<std::size_t>(action.slot);
    if (!offered || offered->size() < slot) return true;
    const Prediction& prediction = (*offered)[slot - 1];
    const std::u32string rest = prediction.Rest();
    if (!action.kana) {
        const std::u32string typed = rest + U" ";
        return out.TypeText(Utf8ToCp932(EncodeUtf8(typed))) && WriteText(typed, state, out);
    }
    const auto keys = KeysFor(rest);
    if (!keys) return true;
    const std::u32string word = prediction.word;  // `offered` may change as the keys are written
    if (!out.SendKeys(*keys, 0) || !WriteKeys(*keys, 0, state, out)) return false;
    state.words.EndWithPrediction(word);
    return true;
}

bool SwitchPage(bool forward, FiringOutput& out) {
    const std::int32_t next = ui::NextPageIndex(out.PageCount(), out.ActivePage(), forward);
    if (next >= 0) out.SetActivePage(next);
    out.ReturnToGroupScan();
    return true;
}

// A sheet loads once: a file whose sheet's name a page has already brings
// that page forward, and scanning goes on from its groups, as at a page
// change. A sheet its loading refuses was the last page for a moment, so
// the page after it, the first, becomes active.
bool LoadSheet(const LabelAction& action, FiringOutput& out) {
    const std::optional<std::string> name = out.SheetNameOf(action.sheetFile);
    if (!name) return false;
    const std::int32_t count = out.PageCount();
    for (std::int32_t page = 0; page < count; ++page) {
        if (out.PageName(page) != *name) continue;
        out.SetActivePage(page);
        out.ReturnToGroupScan();
        return true;
    }
    if (out.AddSheet(action.sheetFile)) {
        out.SetActivePage(count);
        return true;
    }
    out.SetActivePage(ui::ActiveAfterRemoving(count + 1, count));
    return true;
}

bool CloseSheet(FiringOutput& out) {
    const std::int32_t active = out.ActivePage();
    return active < 0 || out.ClosePage(active);
}

}  // namespace

LabelAction ActionOf(const ULabel& label) {
    LabelAction action;
    switch (label.LabelKind) {
        case kMouseLabel:
            if (!label.KeyData.empty()) action.kind = LabelAction::kMouse;
            action.keys = label.KeyData;
            return action;
        case kKeysLabel:
            action.kind = LabelAction::kKeys;
            action.keys = label.KeyData;
            return action;
        case kCommandLabel: return Command(label);
        default: return action;
    }
}

bool FireAction(const LabelAction& action, FiringState& state, FiringOutput& out) {
    // Another window has its own word and its own composition.
    if (state.followsWords && out.ForegroundChanged()) {
        state.words.Break();
        state.ime.Drop();
    }
    switch (action.kind) {
        case LabelAction::kKeys: {
            const std::int32_t modifiers = action.ModifiersWith(state.LockFlags);
            return out.SendKeys(action.keys, modifiers) && WriteKeys(action.keys, modifiers, state, out);
        }
        case LabelAction::kText: {
            const std::u32string text = DecodeTypingText(Cp932ToUtf8(action.text)).value_or(std::u32string());
            return out.TypeText(action.text) && WriteText(text, state, out);
        }
        case LabelAction::kPredict: return FirePrediction(action, state, out);
        case LabelAction::kMouse:
            // The click may put the caret anywhere: the word and the composition end.
            state.words.Break();
            state.ime.Drop();
            return out.Mouse(action.keys);
        case LabelAction::kNextPage:
        case LabelAction::kPrevPage: return SwitchPage(action.kind == LabelAction::kNextPage, out);
        case LabelAction::kLoadSheet: return LoadSheet(action, out);
        case LabelAction::kCloseSheet: return CloseSheet(out);
        case LabelAction::kLock:
            // A lock only changes the case of what comes next, within the same word.
            state.LockFlags ^= action.lockBit;
            out.LocksChanged(state.LockFlags);
            return true;
        // The window being written into stays as it was: the word goes on.
        case LabelAction::kPause: out.Pause(); return true;
        case LabelAction::kBell: out.Bell(); return true;
        case LabelAction::kCommand: return out.Command(action);
        case LabelAction::kNothing: return true;
    }
    return true;
}

bool FollowActivePage(FiringState& state, std::int32_t sheet, std::optional<bool> imeOn, FiringOutput& out) {
    if (sheet == state.imeSheet) return true;
    state.imeSheet = sheet;
    if (!imeOn || *imeOn == state.ime.IsOn()) return true;
    const KeyStep step = SwitchIme(state.ime, *imeOn);
    if (state.followsWords) state.words.Key(step);
    return out.Wrote(step);
}

}  // namespace scankeys
