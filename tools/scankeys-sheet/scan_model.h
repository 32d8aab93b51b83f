#pragma once
// A model of the program for working out what typing costs: its sheets
// reduced to their groups and to what each label's firing does to the text
// and to the pages, driven by the program's own scanner (scan/scanner.h). It
// is checked against the real program: a path found on the model is
// replayed through the program headless.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <stdexcept>
#include <string>
#include <vector>

#include "panel/firing.h"
#include "predict/predictor.h"
#include "scan/scanner.h"
#include "text/ime_romaji.h"
#include "text/word_tracker.h"

namespace scankeys::tool {

// What a label types with the IME off, under lock bits 0-7 (1 Shift, 2 Ctrl,
// 4 Alt): nothing where it types what is no text.
using Typings = std::array<std::optional<std::u32string>, 8>;

struct ModelSheet {
    std::string name;     // the page's name (Shift_JIS): a sheet loads once
    std::string caption;  // UTF-8, for reports
    std::vector<std::vector<int>> groups;  // label numbers, groups in scanning order
    SheetScanSettings own;  // the scanning settings the sheet sets for itself
    std::optional<bool> imeOn;  // what it sets the IME to as it becomes active
};

struct ScanModel {
    std::vector<ModelSheet> sheets;      // the start-up pages first, in tab order
    std::vector<LabelAction> actions;    // by label number: what the firing core does for it
    std::vector<Typings> typings;        // by label number
    std::vector<std::string> captions;   // by label number, UTF-8
    std::vector<int> labelSheet;         // by label number: its model sheet
    std::vector<int> labelRecord;        // by label number: its record in its file (label0 is 0)
    int startPages = 0;                  // sheets 0 .. startPages-1 are loaded at start
    int activePage = -1;                 // at start, or -1
    std::vector<std::pair<int, int>> startCursors;  // (group, item) of each start-up page
    ScanSettings scan;       // the scanning settings, as the panel took them
    int timerMs = 1000;
    bool latched = false;    // LatchPress or PressAtOnce
    int acceptMs = 0;        // AcceptTime
    int ignoreMs = 0;        // IgnoreRepeat
    std::string unmodelled;  // a setting the model does not follow, or ""
    // What the program reads (Shift_JIS paths): its settings file, and every
    // label data file it is given, at start-up or by a label (198).
    std::string settingsFile;
    std::vector<std::string> sheetFiles;
    // The model sheet of each file a label loads (198), a start-up sheet's
    // its page's; -1 where its loading fails or refuses it, which the model
    // does not follow.
    std::map<std::string, int> sheetOfFile;
    // A sheet turns the IME on, or a label toggles it (半/全): keys may go
    // through it.
    bool imeReachable = false;
    // The prediction labels' words, when a sheet has such labels: from the
    // dictionary the program loaded and the user's words (none, unless
    // learned as the text goes).
    bool predicts = false;          // a prediction label may offer a word
    bool predictionLabels = false;  // the sheets have prediction labels
    std::array<std::shared_ptr<const Dictionary>, 2> dictionaries;  // English, kana; null: none
    std::shared_ptr<UserWords> userWords;
    // The words offered for a word being written, worked out once: the
    // search asks again and again. Emptied whenever userWords changes.
    struct PredictionMemo {
        std::map<std::tuple<bool, std::u32string, std::u32string>, std::vector<Prediction>> offered;
    };
    std::shared_ptr<PredictionMemo> predictionMemo = std::make_shared<PredictionMemo>();
    bool learns = false;  // the user's words are learned as the text goes (into userWords)
};

// A folder the model does not follow; what() says why, for a person.
struct NotModelled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The most pages a model follows; each sheet loads once, so this bounds the
// model's sheets.
constexpr std::size_t kMaxModelPages = 16;

// A state of the model: the program's scanner, its pages showing model
// sheets (the sheet ids are model sheet numbers), and what the firing core
// keeps (the locks, the IME state, and the word being written when it
// predicts).
struct TypingState {
    Scanner scanner;
    FiringState firing;
    bool cutWord = false;   // learning: a word was cut, and must not go on
    // Equal keys, equal futures: see Scanner::AppendKey.
    void AppendKey(KeyWriter& key) const;
    std::string Key() const;
    void RestoreKey(KeyReader& key);
};

TypingState StartState(const ScanModel& model);

// A keys label's keys through the IME under the lock bits: what they make
// definite is appended to `made`. False when they make no text.
bool TypeThroughIme(const LabelAction& action, std::int32_t locks, ImeComposition& ime, std::u32string& made);

// The switch states a tick may see, as `simulate --switch` writes them: bit
// 1 the first switch down, bit 2 the second (step scanning only).
int InputCount(const ScanModel& model);

// One tick with the switches as `input` says, held from the last tick on, as
// `simulate` holds them. Returns false when the tick fires a label whose
// action is forbidden (or types what is not text): the model does not follow
// such a path. `typed` receives what the tick typed and `fired` the label it
// fired last (-1: none).
bool Tick(const ScanModel& model, TypingState& state, int input, std::u32string& typed, int& fired);

}  // namespace scankeys::tool

namespace scankeys::tool {

// The model of the program that starts from the application folder appDir
// (Shift_JIS, with its separator): its settings and start-up sheets, and the
// sheets that its labels load (198), loaded as the program loads them.
// Raises StartFailed (headless_program.h) when the program stops at
// start-up, and NotModelled when it starts with an error box (a start-up
// sheet's) or more than kMaxModelPages start-up sheets.
ScanModel BuildScanModel(const std::string& appDir);

}  // namespace scankeys::tool
