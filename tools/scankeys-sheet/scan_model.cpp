#include "scan_model.h"

#include "labels/synthesis.h"
#include "sheets/command_codes.h"
#include "ui/page_order.h"


namespace scankeys::tool {
namespace {

// The model's record of what the firing core asks: what it types, the pages
// as the scanner has them. What the model does not follow answers false.
class ModelFiring final : public FiringOutput {
public:
    // `scan`: the scanner's output, for the firings that move the scanner.
    ModelFiring(const ScanModel& model, TypingState& state, ScanOutput* scan, std::u32string& typed)
        : model_(model), state_(state), scan_(scan), typed_(typed) {}

    bool SendKeys(const std::vector<std::uint8_t>&, std::int32_t) override { return true; }
    // Characters sent as they are bypass the IME: only followed with it off.
    bool TypeText(std::string_view) override { return !state_.firing.ime.IsOn(); }
    bool Mouse(const std::vector<std::uint8_t>&) override { return false; }
    bool Command(const LabelAction& action) override {
        switch (action.code) {
            case CmdKeyTouch:
            case CmdFaster:  // the pace changes the seconds, not the ticks
            case CmdSlower:
            case CmdSayText: return true;
            default: return false;  // programs, dialogs, closing windows, quitting
        }
    }
    bool Wrote(const KeyStep& step) override {
        if (step.kind == KeyStep::kModifier) return true;
        if (step.kind != KeyStep::kMade) return false;
        typed_ += step.made;
        return true;
    }
    bool WroteText(std::u32string_view text) override {
        typed_ += text;
        return true;
    }

    std::int32_t PageCount() override { return static_cast<std::int32_t>(state_.scanner.PageCount()); }
    std::int32_t ActivePage() override { return state_.scanner.ActivePage(); }
    std::string PageName(std::int32_t page) override {
        return model_.sheets[static_cast<std::size_t>(state_.scanner.Page(static_cast<std::size_t>(page)).sheet)].name;
    }
    void SetActivePage(std::int32_t page) override { state_.scanner.SetPages(PageSheets(), page); }
    void ReturnToGroupScan() override { state_.scanner.ReturnToGroupScan(*scan_); }
    std::optional<std::string> SheetNameOf(const std::string& file) override {
        const auto known = model_.sheetOfFile.find(file);
        if (known == model_.sheetOfFile.end() || known->second < 0 || state_.scanner.PageCount() == kMaxModelPages)
            return std::nullopt;
        loading_ = known->second;
        return model_.sheets[static_cast<std::size_t>(loading_)].name;
    }
    bool AddSheet(const std::string&) override {
        std::vector<std::int32_t> sheets = PageSheets();
        sheets.push_back(loading_);
        state_.scanner.SetPages(sheets, state_.scanner.ActivePage());
        return true;
    }
    bool ClosePage(std::int32_t page) override {
        // A start-up sheet, once closed, stays closed: what only it types
        // could never come again, which a search that looks one character
        // ahead cannot see. Not followed.
        if (state_.scanner.Page(static_cast<std::size_t>(page)).sheet < model_.startPages) return false;
        std::vector<std::int32_t> sheets = PageSheets();
        const auto count = static_cast<std::int32_t>(sheets.size());
        sheets.erase(sheets.begin() + page);
        state_.scanner.SetPages(sheets, ui::ActiveAfterRemoving(count, page));
        return true;
    }
    void LocksChanged(std::int32_t) override {}
    void Pause() override { state_.scanner.Pause(*scan_); }
    void Bell() override { state_.scanner.Ring(*scan_); }
    // Worked out once for a word: the search asks again and again.
    const std::vector<Prediction>* Offered(bool kana, const WordTracker& words) override {
        static const UserWords kNoWords;
        const auto& dictionary = model_.dictionaries[kana ? 1 : 0];
        if (!dictionary) return nullptr;
        auto& memo = model_.predictionMemo->offered;
        // Forgetting costs time, never a result: a long text asks of ever new words.
        constexpr std::size_t kMostRemembered = 1 << 16;
        if (memo.size() >= kMostRemembered) memo.clear();
        auto [known, added] = memo.try_emplace({kana, words.Word(), words.Previous()});
        if (added)
            known->second = Predict(*dictionary, model_.userWords ? *model_.userWords : kNoWords,
                                    kana ? PredictionLanguage::kJapanese : PredictionLanguage::kEnglish, words.Word(),
                                    words.Previous(), kPredictionSlots);
        return &known->second;
    }

private:
    std::vector<std::int32_t> PageSheets() const {
        std::vector<std::int32_t> sheets;
        for (std::size_t p = 0; p < state_.scanner.PageCount(); ++p) sheets.push_back(state_.scanner.Page(p).sheet);
        return sheets;
    }

    const ScanModel& model_;
    TypingState& state_;
    ScanOutput* scan_;
    std::u32string& typed_;
    std::int32_t loading_ = -1;  // the model sheet SheetNameOf found
};

// The active page's IME, as the panel follows it after each firing.
bool FollowActive(const ScanModel& model, TypingState& state, FiringOutput& out) {
    const std::int32_t active = state.scanner.ActivePage();
    if (active < 0) return FollowActivePage(state.firing, FiringState::kNoSheet, std::nullopt, out);
    const std::int32_t sheet = state.scanner.Page(static_cast<std::size_t>(active)).sheet;
    return FollowActivePage(state.firing, sheet, model.sheets[static_cast<std::size_t>(sheet)].imeOn, out);
}

// The model's side of the scanner: the sheets' shapes, and each firing
// through the firing core. Nothing is painted.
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
        const LabelAction& action = model_.actions[static_cast<std::size_t>(fired_)];
        const std::size_t before = typed_.size();
        const bool wasWriting = state_.firing.words.Writing();
        ModelFiring effects(model_, state_, this, typed_);
        if (FireAction(action, state_.firing, effects) && FollowActive(model_, state_, effects) &&
            (!state_.firing.followsWords || KeepsToTheText(wasWriting, std::u32string_view(typed_).substr(before)))) {
            // A state holds no more of the word than can change what comes next.
            state_.firing.words.KeepOnlyWhatIsKeyed();
            state_.firing.words.TakeFinished();
            return true;
        }
        failed = true;
        return false;
    }

private:
    const ModelSheet& Sheet(std::int32_t sheet) const { return model_.sheets[static_cast<std::size_t>(sheet)]; }

    // Learning as the text goes learns the text's words: where a way ends
    // a word without typing what ends it (確定, the IME switched by a page),
    // the program learns what it has of it, as the text does only if the
    // word ends there; a way that goes on writing it is not followed.
    bool KeepsToTheText(bool wasWriting, std::u32string_view typed) {
        if (state_.cutWord) {
            // What would have gone on with the word in the text (an
            // apostrophe too) is refused; what ends it closes the cut.
            const char32_t c = typed.empty() ? U'\0' : typed.front();
            if (IsWordCharacter(c, false) || IsWordCharacter(c, true) || state_.firing.words.Writing()) return false;
            if (!typed.empty()) state_.cutWord = false;
        } else if (model_.learns && wasWriting && !state_.firing.words.Writing() && typed.empty()) {
            state_.cutWord = true;
        }
        return true;
    }

    const ScanModel& model_;
    TypingState& state_;
    std::u32string& typed_;
    int& fired_;
};

}  // namespace


void TypingState::AppendKey(KeyWriter& key) const {
    scanner.AppendKey(key);
    FiringState::KeyFields(firing, key, firing.followsWords);
    if (firing.followsWords) key.Add(cutWord);
}

void TypingState::RestoreKey(KeyReader& key) {
    scanner.RestoreKey(key);
    FiringState::KeyFields(firing, key, firing.followsWords);
    if (firing.followsWords) key.Field(cutWord);
}

std::string TypingState::Key() const {
    std::string key;
    KeyWriter writer(key);
    AppendKey(writer);
    return key;
}

bool TypeThroughIme(const LabelAction& action, std::int32_t locks, ImeComposition& ime, std::u32string& made) {
    const std::int32_t modifiers = action.ModifiersWith(locks);
    if (modifiers & (LockCtrl | LockAlt)) return false;  // shortcuts: no text
    for (const std::uint8_t key : action.keys) {
        const KeyStep step = TypeKey(ime, key, (modifiers & LockShift) != 0);
        if (step.kind != KeyStep::kMade && step.kind != KeyStep::kModifier) return false;
        made += step.made;
    }
    return true;
}

TypingState StartState(const ScanModel& model) {
    TypingState state;
    state.firing.followsWords = model.predicts;
    Scanner& scanner = state.scanner;
    scanner.settings = model.scan;
    scanner.DwellCount = model.scan.Wait;
    // The model's switches are joystick buttons 1 and 2.
    for (SwitchInput& input : scanner.switches) input.Configure(model.latched, model.acceptMs, model.ignoreMs);
    scanner.switches[0].SetJoystickButton(1);
    scanner.switches[1].SetJoystickButton(model.scan.ScanMethod == StepScan ? 2 : 0);
    std::vector<std::int32_t> sheets;
    for (int p = 0; p < model.startPages; ++p) sheets.push_back(p);
    scanner.SetPages(sheets, model.activePage);
    for (int p = 0; p < model.startPages; ++p) {
        ScanPage& cursor = *scanner.CursorOf(p);
        cursor.CurrentGroup = model.startCursors[static_cast<std::size_t>(p)].first;
        cursor.ItemIndex = model.startCursors[static_cast<std::size_t>(p)].second;
    }
    // The start page's IME, as the panel's first look at its pages sets it.
    std::u32string typed;
    ModelFiring effects(model, state, nullptr, typed);
    FollowActive(model, state, effects);
    return state;
}

int InputCount(const ScanModel& model) { return model.scan.ScanMethod == StepScan ? 4 : 2; }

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
    if (model.scan.PressAtOnce) {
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
