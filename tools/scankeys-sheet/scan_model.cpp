#include "scan_model.h"


namespace scankeys::tool {
namespace {

// The model's side of the scanner: the sheets' shapes, and what firing a
// label does to the text, the locks and the pages. Nothing is painted.
class ModelOutput final : public ScanOutput {
public:
    ModelOutput(const ScanModel& model, TypingState& state, std::u32string& typed, int& fired)
        : model_(model), state_(state), typed_(typed), fired_(fired) {}

    bool failed = false;      // a label the model does not follow fired
    bool actedAtOnce = false;

    std::int32_t GroupCount(std::int32_t sheet) override { return static_cast<std::int32_t>(Sheet(sheet).groups.size()); }
    std::int32_t GroupSize(std::int32_t sheet, std::int32_t group) override {
        return static_cast<std::int32_t>(Sheet(sheet).groups[static_cast<std::size_t>(group)].size());
    }
    SheetScanSettings SheetSettings(std::int32_t sheet) override { return Sheet(sheet).own; }
    void PaintGroup(const ScanPage&, bool) override {}
    void PaintItem(const ScanPage&, bool) override {}
    void SetBar(std::int32_t) override {}
    void SayGroup(const ScanPage&) override {}
    void SayItem(const ScanPage&) override {}
    void ActingAtOnce() override { actedAtOnce = true; }

    bool Fire(const ScanPage& page) override {
        fired_ = Sheet(page.sheet).groups[static_cast<std::size_t>(page.CurrentGroup)][static_cast<std::size_t>(page.ItemIndex)];
        const std::size_t before = typed_.size();
        if (Perform(fired_) &&
            (!state_.predicts ||
             FollowWord(model_.actions[static_cast<std::size_t>(fired_)], std::u32string_view(typed_).substr(before))))
            return true;
        failed = true;
        return false;
    }

private:
    const ModelSheet& Sheet(std::int32_t sheet) const { return model_.sheets[static_cast<std::size_t>(sheet)]; }

    std::vector<std::int32_t> PageSheets() const {
        std::vector<std::int32_t> sheets;
        for (std::size_t p = 0; p < state_.scanner.PageCount(); ++p) sheets.push_back(state_.scanner.Page(p).sheet);
        return sheets;
    }

    // The page that follows `page` in tab order, wrapping.
    std::int32_t NextPage(std::int32_t page, bool forward) const {
        const auto count = static_cast<std::int32_t>(state_.scanner.PageCount());
        if (count == 0) return -1;
        if (page < 0) page = forward ? count - 1 : 0;
        return forward ? (page + 1) % count : (page + count - 1) % count;
    }

    // The word being written after a firing, as the program follows it:
    // typed keys add to it, what is no writing ends it (a lock only changes
    // the case of what follows; a prediction follows it itself). Learning
    // as the text goes learns the text's words: where a way cuts a word,
    // the program learns what it has of it, as the text does only if the
    // word ends there; a way that goes on writing it is not followed.
    bool FollowWord(const LabelAction& action, std::u32string_view typed) {
        switch (action.kind) {
            case LabelAction::kType: {
                const bool shift = action.shiftHeld || (state_.locks & 1);
                const bool wasWriting = state_.words.Writing();
                for (std::uint8_t key : action.keys) state_.words.Key(key, shift);
                if (state_.cutWord) {
                    // What would have gone on with the word in the text (an
                    // apostrophe too) is refused; what ends it closes the cut.
                    const char32_t c = typed.empty() ? U'\0' : typed.front();
                    const bool wordGoesOn = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'\'' ||
                                            (c >= U'\u3041' && c <= U'\u3096') || c == U'ー';
                    if (wordGoesOn || state_.words.Writing()) return false;
                    if (!typed.empty()) state_.cutWord = false;
                } else if (model_.learns && wasWriting && !state_.words.Writing() && typed.empty()) {
                    // A key that ends the word and types nothing (確定, an
                    // arrow) cuts it where the text does not.
                    state_.cutWord = true;
                }
                return true;
            }
            case LabelAction::kLock: return true;
            case LabelAction::kPredict: return !state_.cutWord;
            default:
                if (model_.learns && state_.words.Writing()) state_.cutWord = true;
                state_.words.Break();
                return true;
        }
    }

    // A prediction label: the rest of its slot's word, as the program types
    // it. Letters: the rest and a space. Kana: their romaji through the IME,
    // which keeps the whole reading for conversion; the word ends there.
    bool Predicted(const LabelAction& action) {
        static const UserWords kNoWords;
        const auto& dictionary = model_.dictionaries[action.kana ? 1 : 0];
        const int slot = action.slot;
        // While romaji waits to become kana, nothing is offered.
        if (!dictionary || slot < 1 || state_.words.RomajiPending()) return true;
        auto [known, added] = model_.predictionMemo->offered.try_emplace({action.kana, state_.words.Word(), state_.words.Previous()});
        if (added) {
            // As many as any slot may ask for: the first n of them are those n would give.
            for (const Prediction& p : Predict(*dictionary, model_.userWords ? *model_.userWords : kNoWords,
                                               action.kana ? PredictionLanguage::kJapanese : PredictionLanguage::kEnglish,
                                               state_.words.Word(), state_.words.Previous(), model_.predictionSlots))
                known->second.push_back(p);
        }
        const std::vector<Prediction>& offered = known->second;
        if (static_cast<std::size_t>(slot) > offered.size()) return true;  // a blank slot fires nothing
        const Prediction& prediction = offered[static_cast<std::size_t>(slot - 1)];
        const std::u32string rest = prediction.Rest();
        if (!model_.ime) {
            typed_ += rest;
            typed_ += U' ';
            state_.words.Text(rest + U' ');
            return true;
        }
        auto keys = KeysFor(rest);
        if (!keys) return true;  // the program types nothing for it
        LabelAction romaji;
        romaji.keys = std::move(*keys);
        if (!TypeThroughIme(romaji, 0, state_.ime, typed_)) return false;
        for (std::uint8_t key : romaji.keys) state_.words.Key(key, false);
        state_.words.EndWithPrediction(prediction.word);
        return true;
    }

    // What firing the label does, as the program's commands do it.
    bool Perform(int label) {
        Scanner& scanner = state_.scanner;
        const LabelAction& action = model_.actions[static_cast<std::size_t>(label)];
        switch (action.kind) {
            case LabelAction::kType: {
                if (model_.ime) return TypeThroughIme(action, state_.locks, state_.ime, typed_);
                const auto& text = action.typed[static_cast<std::size_t>(state_.locks & 7)];
                if (!text) return false;
                typed_ += *text;
                return true;
            }
            case LabelAction::kNextPage:
            case LabelAction::kPrevPage:
                scanner.SetPages(PageSheets(), NextPage(scanner.ActivePage(), action.kind == LabelAction::kNextPage));
                scanner.ReturnToGroupScan(*this);
                return true;
            case LabelAction::kLock: state_.locks ^= action.lockBit; return true;
            case LabelAction::kLoadSheet: {
                std::vector<std::int32_t> sheets = PageSheets();
                for (std::int32_t shown : sheets)
                    if (Sheet(shown).name == Sheet(action.sheet).name) return true;  // refused: a sheet of that name is loaded
                if (sheets.size() == kMaxModelPages) return false;
                sheets.push_back(action.sheet);
                scanner.SetPages(sheets, static_cast<std::int32_t>(sheets.size()) - 1);
                return true;
            }
            case LabelAction::kCloseSheet: {
                const std::int32_t closed = scanner.ActivePage();
                if (closed < 0) return true;
                // A start-up sheet, once closed, stays closed: what only it
                // types could never come again, which a search that looks one
                // character ahead cannot see. Not followed.
                if (scanner.Page(static_cast<std::size_t>(closed)).sheet < model_.startPages) return false;
                // The page after the closed one (wrapping) becomes active.
                const std::int32_t next = NextPage(closed, true);
                std::vector<std::int32_t> sheets = PageSheets();
                sheets.erase(sheets.begin() + closed);
                scanner.SetPages(sheets, next == closed ? -1 : next > closed ? next - 1 : next);
                return true;
            }
            case LabelAction::kPredict: return Predicted(action);
            case LabelAction::kPause: scanner.Pause(*this); return true;
            case LabelAction::kBell: scanner.Ring(*this); return true;
            case LabelAction::kNothing: return true;
            case LabelAction::kForbidden: return false;
        }
        return false;
    }

    const ScanModel& model_;
    TypingState& state_;
    std::u32string& typed_;
    int& fired_;
};

}  // namespace

void TypingState::AppendKey(KeyWriter& key) const {
    scanner.AppendKey(key);
    key.Add(locks);
    ImeComposition::KeyFields(ime, key);
    if (predicts) {
        WordTracker::KeyFields(words, key);
        key.Add(cutWord);
    }
}

void TypingState::RestoreKey(KeyReader& key) {
    scanner.RestoreKey(key);
    key.Field(locks);
    ImeComposition::KeyFields(ime, key);
    if (predicts) {
        WordTracker::KeyFields(words, key);
        key.Field(cutWord);
    }
}

std::string TypingState::Key() const {
    std::string key;
    KeyWriter writer(key);
    AppendKey(writer);
    return key;
}

bool TypeThroughIme(const LabelAction& action, std::int32_t locks, ImeComposition& ime, std::u32string& made) {
    // As SendKeys sends them: the locks' modifiers down, then each key down and up.
    if (!action.shiftHeld && (locks & 6)) return false;  // Ctrl or Alt: no text
    ImeTypedText typing(ime);
    if (action.shiftHeld || (locks & 1)) typing.Key(0x10, true);
    for (std::uint8_t key : action.keys) {
        typing.Key(key, true);
        typing.Key(key, false);
    }
    if (!typing.Text()) return false;
    made += *typing.Text();
    ime = typing.Composition();
    return true;
}

TypingState StartState(const ScanModel& model) {
    TypingState state;
    if (model.ime) state.ime = ImeComposition::On();
    state.predicts = model.predicts;
    if (model.predicts && model.ime) state.words.StartWithImeOn();
    Scanner& scanner = state.scanner;
    scanner.settings = {model.wait,      model.scanMethod,   model.pressAtOnce, model.firstWait,    model.scanLoops,
                        model.repeatFire, model.fireOnChoose, model.resumeAt,    model.firstItemWait};
    scanner.DwellCount = model.wait;
    // The model's switches are joystick buttons 1 and 2.
    for (SwitchInput& input : scanner.switches) input.Configure(model.latched, model.acceptMs, model.ignoreMs);
    scanner.switches[0].SetJoystickButton(1);
    scanner.switches[1].SetJoystickButton(model.scanMethod == StepScan ? 2 : 0);
    std::vector<std::int32_t> sheets;
    for (int p = 0; p < model.startPages; ++p) sheets.push_back(p);
    scanner.SetPages(sheets, model.activePage);
    for (int p = 0; p < model.startPages; ++p) {
        ScanPage& cursor = *scanner.CursorOf(p);
        cursor.CurrentGroup = model.startCursors[static_cast<std::size_t>(p)].first;
        cursor.ItemIndex = model.startCursors[static_cast<std::size_t>(p)].second;
    }
    return state;
}

int InputCount(const ScanModel& model) { return model.scanMethod == StepScan ? 4 : 2; }

bool Tick(const ScanModel& model, TypingState& state, int input, std::u32string& typed, int& fired) {
    fired = -1;
    ModelOutput out(model, state, typed, fired);
    Scanner& scanner = state.scanner;
    // The switches change as the interval after the last tick begins; only
    // a latched switch sees them before the tick does.
    const std::int64_t begins = scanner.LastLook();
    const auto buttons = static_cast<std::uint32_t>(input);
    if (model.latched)
        for (SwitchInput& sw : scanner.switches) sw.SetJoystick(buttons, begins);
    std::int64_t tick = begins + model.timerMs;
    if (model.pressAtOnce) {
        // Acted on once the press counts; the interval then starts again.
        const std::int64_t counted = begins + model.acceptMs;
        if (scanner.ActAtOnce(out, counted)) {
            if (out.failed) return false;
            tick = counted + model.timerMs;
        }
    }
    scanner.ScanTick(out, buttons, tick);
    return !out.failed;
}

}  // namespace scankeys::tool
