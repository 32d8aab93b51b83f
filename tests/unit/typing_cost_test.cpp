// What typing a text costs on a sheet: the search over the scanner model
// against optimums worked out by hand, and its replay through the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/ini_file.h"
#include "base/text.h"
#include "cost_command.h"
#include "optimize_command.h"
#include "sheet_check.h"
#include "sheets/label_record.h"
#include "text/keyboard_jp109.h"
#include "scan_model.h"
#include "temp_dir.h"
#include "typing_cost.h"
#include "case_name.h"

namespace scankeys {
namespace {

using testing::TempDir;

// An application folder: settings naming the sheets, and the sheets.
class AppDir {
public:
    void Sheet(const std::string& file, const std::vector<std::string>& records, const std::string& def = "") {
        std::string text = "[def]\r\nID=" + file.substr(0, file.find('.')) + "\r\n" + def +
                           "label_num=" + std::to_string(records.size()) + "\r\n[labels]\r\n";
        for (std::size_t i = 0; i < records.size(); ++i) text += "label" + std::to_string(i) + "=" + records[i] + "\r\n";
        dir.Write(file, Utf8ToCp932(text));
        sheets.push_back(file);
    }
    std::string Path() {
        std::string text = "[global]\r\nSheets=" + std::to_string(sheets.size()) + "\r\n" + global + "[Sheet]\r\n";
        for (std::size_t i = 0; i < sheets.size(); ++i) text += "DefFile" + std::to_string(i) + "=" + sheets[i] + "\r\n";
        dir.Write("scankeys.ini", text);
        return dir.Path().string() + "/";
    }
    std::string global;
    std::vector<std::string> sheets;
    TempDir dir;
};

std::u32string U32(const std::string& utf8) { return *DecodeTypingText(utf8); }

struct KnownCost {
    const char* name;
    std::vector<std::vector<std::string>> sheets;  // records of each start-up sheet
    const char* text;
    std::int64_t ticks;
    std::int64_t presses;
};

// Worked out by hand from the scanning rules: a fresh sheet starts on its
// first group with nothing highlighted; entering a group lands on its first
// label; choosing and firing are two presses with a release between.
const KnownCost kKnownCosts[] = {
    // Enter, B, choose, release, fire.
    {"second label of the only group", {{"A,1,0,0,9,9,0,1,0x41", "B,1,0,0,9,9,0,1,0x42", "C,1,0,0,9,9,0,1,0x43"}},
     "b", 5, 3},
    // Entering lands on A but the next tick cannot be a press: once round.
    {"first label of the only group", {{"A,1,0,0,9,9,0,1,0x41", "B,1,0,0,9,9,0,1,0x42", "C,1,0,0,9,9,0,1,0x43"}},
     "a", 7, 3},
    // A repeated letter: one more press while the dwell keeps it chosen.
    {"a repeated letter", {{"A,1,0,0,9,9,0,1,0x41", "B,1,0,0,9,9,0,1,0x42", "C,1,0,0,9,9,0,1,0x43"}}, "bb", 7, 4},
    {"first of two groups", {{"A,1,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42"}}, "a", 5, 3},
    {"second of two groups", {{"A,1,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42"}}, "b", 6, 3},
    // Shift lock (5 ticks from group 2), the dwell out (5), back in group 1, A (5).
    {"a capital by the Shift lock", {{"A,1,0,0,9,9,0,1,0x41", "Shift,2,0,0,9,9,0,2,201"}}, "A", 16, 6},
    // Shift among the label's own keys: no lock needed.
    {"a capital by a Shift label", {{"A,1,0,0,9,9,0,2,16,0x41"}}, "A", 5, 3},
    // Next sheet (5 ticks), release, then the only group of the new sheet (5).
    {"a character on another sheet", {{"next,1,0,0,9,9,0,2,194"}, {"X,1,0,0,9,9,0,1,0x58"}}, "x", 11, 6},

};

class KnownCostTest : public ::testing::TestWithParam<KnownCost> {};

TEST_P(KnownCostTest, TheSearchFindsTheOptimumAndTheProgramTypesTheText) {
    const KnownCost& c = GetParam();
    AppDir app;
    for (std::size_t i = 0; i < c.sheets.size(); ++i) app.Sheet("s" + std::to_string(i) + ".ini", c.sheets[i]);
    const std::string appDir = app.Path();
    const tool::ScanModel model = tool::BuildScanModel(appDir);
    const auto cost = tool::FindTypingCost(model, U32(c.text));
    ASSERT_TRUE(cost.has_value());
    EXPECT_EQ(cost->ticks, c.ticks);
    EXPECT_EQ(cost->presses, c.presses);
    EXPECT_EQ(static_cast<std::int64_t>(cost->pattern.size()), c.ticks);
    EXPECT_EQ(tool::ReplayTyping(appDir, cost->pattern), U32(c.text)) << cost->pattern;
}

INSTANTIATE_TEST_SUITE_P(Sheets, KnownCostTest, ::testing::ValuesIn(kKnownCosts),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// A sheet loads once: a label that loads it again is refused, and the
// refused sheet, the last page for a moment, leaves the first page active.
// The way back to Y goes by that refusal.
// s2's "back" names s0, loaded at the start: s0 comes forward and scanning
// goes on from its groups at once. Load (5), the dwell on s2 (to 10), X (15),
// the dwell to "back" (20), back (25); s0 goes on after the group "load" was
// in, Y, which the release passes; round again (27), Y (32).
TEST(TypingCost, ALabelNamingALoadedSheetBringsItForward) {
    AppDir app;
    app.Sheet("s0.ini", {"load,1,0,0,9,9,0,2,198,s2.ini", "Y,2,0,0,9,9,0,1,0x59"});
    const std::string appDir = app.Path();
    app.dir.Write("s2.ini", "[def]\r\nID=s2\r\nlabel_num=2\r\n[labels]\r\nlabel0=back,1,0,0,9,9,0,2,198,s0.ini\r\n"
                            "label1=X,2,0,0,9,9,0,1,0x58\r\n");
    const tool::ScanModel model = tool::BuildScanModel(appDir);
    const auto cost = tool::FindTypingCost(model, U32("xy"));
    ASSERT_TRUE(cost.has_value());
    EXPECT_EQ(cost->ticks, 32) << cost->pattern;
    EXPECT_EQ(tool::ReplayTyping(appDir, cost->pattern), U32("xy")) << cost->pattern;
}

struct KnownCostWithSettings {
    const char* name;
    const char* settings;
    std::vector<std::string> sheet;
    const char* text;
    std::int64_t ticks;
};

const std::vector<std::string> kThree = {"A,1,0,0,9,9,0,1,0x41", "B,1,0,0,9,9,0,1,0x42", "C,1,0,0,9,9,0,1,0x43"};
const std::vector<std::string> kTwoGroups = {"A,1,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42"};
const std::vector<std::string> kShiftLock = {"A,1,0,0,9,9,0,1,0x41", "Shift,2,0,0,9,9,0,2,201"};

// Worked out by hand from the rules of each scanning method and option.
const KnownCostWithSettings kKnownCostsWithSettings[] = {
    // After a, scanning goes on at once on group 2; the release first moves
    // on to group 1 and back: 5 + 7 instead of 5 + 5 dwell + 5.
    {"no repeat: a then b", "RepeatFire=0\r\n", kTwoGroups, "ab", 12},
    // Without repeats a letter twice is typed twice over.
    {"no repeat: a letter twice", "RepeatFire=0\r\n", kThree, "bb", 11},
    // Enter (A), step to B with the first switch, choose, release, fire.
    {"step scanning: b", "ScanMethod=1\r\n", kThree, "b", 5},
    // Ticks never move the highlight: A needs no round.
    {"step scanning: a", "ScanMethod=1\r\n", kThree, "a", 5},
    // The first place of a round rests one tick.
    {"a rest on the first place", "FirstWait=1\r\n", kThree, "b", 6},
    // A press acts at once, and the tick then steps: the press that enters
    // lands on A, the tick moves on to B.
    {"press at once: c", "PressAtOnce=1\r\n", kThree, "c", 5},
    {"press at once: b", "PressAtOnce=1\r\n", kThree, "b", 7},
    // Presses closer than 2.5 s (three ticks) to the last one are none:
    // enter; B comes round again at the fifth tick, chosen at the sixth;
    // fired at the ninth and the twelfth.
    {"presses too close are ignored", "IgnoreRepeat=2500\r\n", kThree, "bb", 12},
    // Hold to scan: press and let go to enter, hold a tick to step to B,
    // let go to choose, press to fire.
    {"hold to scan: b", "ScanMethod=2\r\n", kThree, "b", 6},
    {"hold to scan: a", "ScanMethod=2\r\n", kThree, "a", 5},
    // A long dwell costs what it lasts, and no more work: Shift (5), its
    // dwell out, group 1 and A (6); a then its dwell out and b (5 + 5).
    {"a long dwell waited out for a lock", "Wait=10000\r\n", kShiftLock, "A", 10011},
    {"a long dwell waited out between groups", "Wait=10000\r\n", kTwoGroups, "ab", 10010},
    {"a long dwell repeating a letter", "Wait=10000\r\n", kThree, "bbb", 9},
    // b (5), a step ends the dwell, then a (6).
    {"a long dwell ended by a step", "ScanMethod=1\r\nWait=10000\r\n", kThree, "ba", 11},
    // Enter, choose a tick late and fire a tick late (7); after the dwell,
    // enter, choose and fire as late (7).
    {"a long dwell with presses too close ignored", "Wait=10000\r\nIgnoreRepeat=2500\r\n", kTwoGroups, "ab", 10014},
    // The tick after a firing acted on at once counts the dwell already.
    {"a long dwell pressed at once", "Wait=10000\r\nPressAtOnce=1\r\n", kTwoGroups, "ab", 10009},
};

class KnownCostWithSettingsTest : public ::testing::TestWithParam<KnownCostWithSettings> {};

TEST_P(KnownCostWithSettingsTest, TheSearchFindsTheOptimumAndTheProgramTypesTheText) {
    const KnownCostWithSettings& c = GetParam();
    AppDir app;
    app.global = c.settings;
    app.Sheet("s.ini", c.sheet);
    const std::string appDir = app.Path();
    const tool::ScanModel model = tool::BuildScanModel(appDir);
    const auto cost = tool::FindTypingCost(model, U32(c.text));
    ASSERT_TRUE(cost.has_value());
    EXPECT_EQ(cost->ticks, c.ticks) << cost->pattern;
    EXPECT_EQ(tool::ReplayTyping(appDir, cost->pattern), U32(c.text)) << cost->pattern;
}

INSTANTIATE_TEST_SUITE_P(Settings, KnownCostWithSettingsTest, ::testing::ValuesIn(kKnownCostsWithSettings),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The search leaves out held switches that do no more than letting go and
// passes over the quiet ticks of a dwell: it finds what ticking every state
// finds, under every method and option.
class ShortcutsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShortcutsTest, CostWhatEveryTickCosts) {
    AppDir app;
    app.global = std::string("Wait=12\r\n") + GetParam();
    app.Sheet("s.ini", {"A,1,0,0,9,9,0,1,0x41", "B,1,0,0,9,9,0,1,0x42", "Shift,2,0,0,9,9,0,2,201", "C,2,0,0,9,9,0,1,0x43",
                        "D,3,0,0,9,9,0,1,0x44"});
    const tool::ScanModel model = tool::BuildScanModel(app.Path());
    for (const char* text : {"b", "ab", "aAbb", "dcBa", "cCddA"}) {
        const auto fast = tool::FindTypingCost(model, U32(text));
        const auto slow = tool::FindTypingCost(model, U32(text), 0, false);
        ASSERT_TRUE(fast.has_value() && slow.has_value()) << text;
        EXPECT_EQ(fast->ticks, slow->ticks) << text;
        EXPECT_EQ(fast->presses, slow->presses) << text;
        EXPECT_EQ(tool::ReplayTyping(app.Path(), fast->pattern), U32(text)) << fast->pattern;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ShortcutsTest,
                         ::testing::Values("", "RepeatFire=0\r\n", "FireOnChoose=1\r\nResumeAt=1\r\n", "ScanMethod=1\r\n",
                                           "ScanMethod=2\r\n", "PressAtOnce=1\r\n", "LatchPress=1\r\nAcceptTime=300\r\n",
                                           "IgnoreRepeat=2500\r\n", "FirstWait=2\r\nFirstItemWait=1\r\nScanLoops=2\r\n",
                                           "ResumeAt=2\r\nPressAtOnce=1\r\nIgnoreRepeat=1500\r\n"));

// Prediction labels: the model offers what the program offers for the word
// being written, types the rest of it, and the program's replay agrees.
class PredictionCost : public ::testing::Test {
protected:
    void SetUp() override {
        app.global = "FireOnChoose=1\r\nRepeatFire=0\r\nResumeAt=1\r\n";
        // "a" and "an" are what an empty prefix offers.
        app.dir.Write("dictionary-en.txt", "scankeys-dictionary 1 en\na\t900\nan\t800\nthe\t100\nthen\t50\nhem\t10\n");
    }
    std::optional<tool::TypingCost> Cost(const std::string& text, bool predictions, bool learn = false) {
        std::vector<std::string> labels = {"T,1,0,0,9,9,0,1,0x54", "H,1,0,0,9,9,0,1,0x48", "E,1,0,0,9,9,0,1,0x45",
                                           "A,1,0,0,9,9,0,1,0x41", "N,1,0,0,9,9,0,1,0x4E", "sp,1,0,0,9,9,0,1,0x20"};
        if (predictions) labels.insert(labels.begin(), {"p1,0,0,0,9,9,0,2,216,1", "p2,0,0,0,9,9,0,2,216,2"});
        app.sheets.clear();
        app.Sheet("s.ini", labels, "Prediction=en\r\n");
        appDir = app.Path();
        model = tool::BuildScanModel(appDir);
        model.learns = learn && model.predictionLabels;
        if (model.learns) model.predicts = true;
        auto cost = tool::FindTypingCost(model, U32(text));
        if (cost) {
            EXPECT_EQ(tool::ReplayTyping(appDir, cost->pattern, learn), U32(text)) << cost->pattern;
        }
        return cost;
    }
    AppDir app;
    std::string appDir;
    tool::ScanModel model;
};

TEST_F(PredictionCost, APredictionTypesTheRestOfTheWordAndASpace) {
    const auto without = Cost("the then ", false);
    const auto with = Cost("the then ", true);
    ASSERT_TRUE(without && with);
    EXPECT_LT(with->ticks, without->ticks);
    // "t" offers the and then: "t", then "he " from slot 1 and "hen " from
    // slot 2, 7 of the 9 characters.
    EXPECT_EQ(with->predicted, 7u);
    EXPECT_NEAR(with->KeystrokeSavings(), 7.0 / 9.0, 1e-9);
    EXPECT_EQ(without->predicted, 0u);
}

TEST_F(PredictionCost, LearningOffersAWordTheDictionaryLacks) {
    const auto alone = Cost("hat hat hat ", true);
    const auto learning = Cost("hat hat hat ", true, true);
    ASSERT_TRUE(alone && learning);
    EXPECT_EQ(alone->predicted, 0u);  // "hem" is all the dictionary has for h
    EXPECT_GT(learning->predicted, 0u);
    EXPECT_LT(learning->ticks, alone->ticks);
}

// Kana are learned when the composition ends, split into readings: where a
// prediction was taken inside it changes nothing, so the model, learning
// from the text, and the program's replay learn the same.
TEST(KanaPredictionCost, LearningFollowsCompositionsWherePredictionsWereTaken) {
    const struct {
        const char* what;
        std::string dictionary, text;
        bool learningPays;
    } cases[] = {
        // かんじ comes third for か and かん, out of the two slots: learned, it comes first.
        {"a word the slots lack", "かんがえ\t900\nかんき\t800\nかんじ\t5\n", "かんじは、かんじは、かんじは、", true},
        // かんじ from a slot, then を: what is learned is かんじ, not かんじを.
        {"a prediction inside the composition", "かんじ\t900\nかんき\t800\n", "かんじを、かんじを、かんじを、", false},
    };
    for (const auto& c : cases) {
        AppDir app;
        app.global = "FireOnChoose=1\r\nRepeatFire=0\r\nResumeAt=1\r\n";
        app.dir.Write("dictionary-ja.txt", "scankeys-dictionary 1 ja\n" + c.dictionary);
        app.Sheet("s.ini",
                  {"p1,0,0,0,9,9,0,2,216,1", "p2,0,0,0,9,9,0,2,216,2", "K,1,0,0,9,9,0,1,0x4B", "A,1,0,0,9,9,0,1,0x41",
                   "N,1,0,0,9,9,0,1,0x4E", "J,1,0,0,9,9,0,1,0x4A", "I,1,0,0,9,9,0,1,0x49", "H,1,0,0,9,9,0,1,0x48",
                   "W,1,0,0,9,9,0,1,0x57", "O,1,0,0,9,9,0,1,0x4F", "comma,1,0,0,9,9,0,1,0xBC",
                   "Enter,1,0,0,9,9,0,1,0x0D"},
                  "Prediction=ja\r\nImeOn=1\r\n");
        const std::string appDir = app.Path();
        const auto cost = [&](bool learn) {
            tool::ScanModel model = tool::BuildScanModel(appDir);
            std::u32string text = U32(c.text);
            tool::ToImeReading(text);
            model.learns = learn;
            model.predicts = true;
            auto found = tool::FindTypingCost(model, text);
            if (found) {
                EXPECT_EQ(tool::ReplayTyping(appDir, found->pattern, learn), text) << c.what << found->pattern;
            }
            return found;
        };
        const auto alone = cost(false);
        const auto learning = cost(true);
        ASSERT_TRUE(alone && learning) << c.what;
        EXPECT_GT(learning->predicted, 0u) << c.what;
        if (c.learningPays) {
            EXPECT_EQ(alone->predicted, 0u) << c.what;
            EXPECT_LT(learning->ticks, alone->ticks) << c.what;
        }
    }
}

TEST(TypingCost, ASheetOfItsOwnDoesNotRepeat) {
    // The keyboard sheet sets RepeatFire=0 for itself: as the setting would.
    AppDir app;
    app.Sheet("s.ini", kTwoGroups, "RepeatFire=0\r\n");
    const tool::ScanModel model = tool::BuildScanModel(app.Path());
    const auto cost = tool::FindTypingCost(model, U32("ab"));
    ASSERT_TRUE(cost.has_value());
    EXPECT_EQ(cost->ticks, 12);
}

// Closing a sheet a label loaded is followed; closing a start-up sheet is
// not: nothing could bring it back for what only it types.
TEST(TypingCost, ClosingAStartUpSheetIsNotFollowed) {
    AppDir app;
    app.global = "RepeatFire=0\r\n";
    app.Sheet("s.ini", {"close,1,0,0,9,9,0,2,199", "load,1,0,0,9,9,0,2,198,n.ini"});
    app.dir.Write("n.ini", "[def]\r\nID=n\r\nlabel_num=1\r\n[labels]\r\nlabel0=close,1,0,0,9,9,0,2,199\r\n");
    const tool::ScanModel model = tool::BuildScanModel(app.Path());
    tool::TypingState state = tool::StartState(model);
    const auto run = [&](const std::string& pattern) {
        std::u32string typed;
        int fired = -1;
        for (char c : pattern)
            if (!tool::Tick(model, state, c - '0', typed, fired)) return false;
        return true;
    };
    ASSERT_TRUE(run("10101"));  // enter, on to "load", choose, fire
    EXPECT_EQ(state.scanner.PageCount(), 2u);
    ASSERT_TRUE(run("010101"));  // n.ini's only label: release, enter, round, choose, fire
    EXPECT_EQ(state.scanner.PageCount(), 1u);
    EXPECT_FALSE(run("0100101"));  // release, enter, round to "close", choose, fire
}

TEST(TypingCost, AnAcceptTimeOfATickIsNotWorkedOut) {
    AppDir app;
    app.global = "LatchPress=1\r\nAcceptTime=1000\r\n";
    app.Sheet("s.ini", kThree);
    const std::string appDir = app.Path();
    app.dir.Write("text.txt", "a");
    std::ostringstream out, err;
    EXPECT_EQ(tool::RunCost(appDir, app.dir.File("text.txt"), false, false, out, err), 3);
    EXPECT_EQ(err.str(), "the cost of typing is not worked out for these settings: AcceptTime of a tick or more\n");
}

TEST(TypingCost, UntypableCharactersAreCountedAndLeftOut) {
    AppDir app;
    app.Sheet("s.ini", {"A,1,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42"});
    const tool::ScanModel model = tool::BuildScanModel(app.Path());
    std::map<char32_t, std::size_t> untypable;
    // "A" needs a Shift that this sheet has no way to hold.
    EXPECT_EQ(tool::TypableText(model, U32("a€bA€"), untypable), U32("ab"));
    EXPECT_EQ(untypable, (std::map<char32_t, std::size_t>{{U'A', 1}, {U'€', 2}}));
}

TEST(TypingCost, TheCommandReportsFiguresAndRefusesWhatIsNotUtf8) {
    AppDir app;
    app.global = "Timer=500\r\n";
    app.Sheet("s.ini", {"A,1,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42"});
    const std::string appDir = app.Path();
    app.dir.Write("text.txt", "ab");
    std::ostringstream out, err;
    EXPECT_EQ(tool::RunCost(appDir, app.dir.File("text.txt"), true, true, out, err), 0) << err.str();
    // a: 5 ticks; then the dwell runs out (5) onto group 2, b: 5 more.
    EXPECT_EQ(out.str(),
              "{\"ticks\":15,\"presses\":6,\"characters\":2,\"ticks_per_character\":7.5,"
              "\"presses_per_character\":3.0,\"seconds_per_character\":3.75,\"characters_per_minute\":16.0,"
              "\"words_per_minute\":3.2,\"costliest\":[{\"character\":\"b\",\"ticks\":10.0,\"share\":0.6667},"
              "{\"character\":\"a\",\"ticks\":5.0,\"share\":0.3333}],\"untypable\":{},"
              "\"pattern\":\"101010000010101\"}\n");

    app.dir.Write("latin1.txt", "caf\xE9");
    std::ostringstream out2, err2;
    EXPECT_EQ(tool::RunCost(appDir, app.dir.File("latin1.txt"), false, false, out2, err2), 2);
    EXPECT_NE(err2.str().find("is not UTF-8"), std::string::npos);
    EXPECT_EQ(out2.str(), "");

    app.dir.Write("euro.txt", "a\xE2\x82\xAC");
    std::ostringstream out3, err3;
    EXPECT_EQ(tool::RunCost(appDir, app.dir.File("euro.txt"), false, false, out3, err3), 1);
    EXPECT_NE(out3.str().find("untypable:\n  \"\xE2\x82\xAC\" 1\n"), std::string::npos) << out3.str();
}

// Kana through the IME, worked out by hand on one group without repeats: a
// firing from the start costs 4 + the label's place, after a firing 5 + it
// (the release moves on round the only group; the first place costs a round).
struct KanaCost {
    const char* name;
    std::vector<std::string> sheet;
    const char* text;
    std::int64_t ticks;
    std::int64_t presses;
};

const KanaCost kKanaCosts[] = {
    // K (5), then A (7): the IME makes か of the two.
    {"a kana spelt by two letters", {"X,1,0,0,9,9,0,1,0x58", "K,1,0,0,9,9,0,1,0x4B", "A,1,0,0,9,9,0,1,0x41"}, "か", 12, 6},
    // One label types ka: 5.
    {"a kana label", {"X,1,0,0,9,9,0,1,0x58", "ka,1,0,0,9,9,0,1,0x4B,0x41"}, "か", 5, 3},
    {"katakana as hiragana", {"X,1,0,0,9,9,0,1,0x58", "ka,1,0,0,9,9,0,1,0x4B,0x41"}, "カ", 5, 3},
    // K (5), K (6), A (7).
    {"small tsu by a doubled consonant", {"X,1,0,0,9,9,0,1,0x58", "K,1,0,0,9,9,0,1,0x4B", "A,1,0,0,9,9,0,1,0x41"},
     "っか", 18, 9},
    // N (5), K (7), A (8): n before a consonant is ん.
    {"n before a consonant",
     {"X,1,0,0,9,9,0,1,0x58", "N,1,0,0,9,9,0,1,0x4E", "K,1,0,0,9,9,0,1,0x4B", "A,1,0,0,9,9,0,1,0x41"}, "んか", 20, 9},
    // A (6), N (6), N (6); A, N and Enter would be 20.
    {"a final n as nn",
     {"X,1,0,0,9,9,0,1,0x58", "N,1,0,0,9,9,0,1,0x4E", "A,1,0,0,9,9,0,1,0x41", "Enter,1,0,0,9,9,0,1,0x0D"}, "あん",
     18, 9},
    // A (6), N (6), Enter (8): the confirmed n is ん, then Enter types a line.
    {"n confirmed before a line end",
     {"X,1,0,0,9,9,0,1,0x58", "N,1,0,0,9,9,0,1,0x4E", "A,1,0,0,9,9,0,1,0x41", "Enter,1,0,0,9,9,0,1,0x0D"}, "あん\n",
     28, 12},
    // ka (5), 半/全 (7), A (8): a letter with the IME off.
    {"a letter with the IME turned off",
     {"X,1,0,0,9,9,0,1,0x58", "ka,1,0,0,9,9,0,1,0x4B,0x41", "hz,1,0,0,9,9,0,1,0x19", "A,1,0,0,9,9,0,1,0x41"}, "かa",
     20, 9},
};

class KanaCostTest : public ::testing::TestWithParam<KanaCost> {};

TEST_P(KanaCostTest, TheSearchFindsTheOptimumThroughTheImeAndTheProgramTypesIt) {
    const KanaCost& c = GetParam();
    AppDir app;
    app.global = "RepeatFire=0\r\n";
    app.Sheet("s.ini", c.sheet, "ImeOn=1\r\n");
    const std::string appDir = app.Path();
    tool::ScanModel model = tool::BuildScanModel(appDir);
    std::u32string text = U32(c.text);
    tool::ToImeReading(text);
    EXPECT_TRUE(model.imeReachable);
    std::map<char32_t, std::size_t> untypable;
    EXPECT_EQ(tool::TypableText(model, text, untypable), text);
    EXPECT_TRUE(untypable.empty());
    const auto cost = tool::FindTypingCost(model, text);
    ASSERT_TRUE(cost.has_value());
    EXPECT_EQ(cost->ticks, c.ticks) << cost->pattern;
    EXPECT_EQ(cost->presses, c.presses);
    EXPECT_EQ(cost->characters, text.size());
    // The keys the real program sends, through the IME: exactly the text.
    EXPECT_EQ(tool::ReplayTyping(appDir, cost->pattern), text) << cost->pattern;
}

INSTANTIATE_TEST_SUITE_P(Ime, KanaCostTest, ::testing::ValuesIn(kKanaCosts), testing::CaseName<KanaCost>);

TEST(TypingCost, OnlyATextWithKanaIsTakenAsTheImesReading) {
    std::u32string text = U32("ka ABC\n");
    tool::ToImeReading(text);
    EXPECT_EQ(text, U32("ka ABC\n"));
    std::u32string kana = U32("カナ、。");
    tool::ToImeReading(kana);
    EXPECT_EQ(kana, U32("かな、。"));
}

TEST(TypingCost, ThroughTheImeKanjiAndLettersWithoutAWayToTurnItOffAreUntypable) {
    AppDir app;
    app.Sheet("s.ini", {"ka,1,0,0,9,9,0,1,0x4B,0x41", "A,1,0,0,9,9,0,1,0x41", "N,1,0,0,9,9,0,1,0x4E"},
              "ImeOn=1\r\n");
    tool::ScanModel model = tool::BuildScanModel(app.Path());
    std::u32string text = U32("か漢ナaんあ。");
    tool::ToImeReading(text);
    std::map<char32_t, std::size_t> untypable;
    // な is spelt by N and A; ん by N twice; 。 has no key here.
    EXPECT_EQ(tool::TypableText(model, text, untypable), U32("かなんあ"));
    EXPECT_EQ(untypable, (std::map<char32_t, std::size_t>{{U'漢', 1}, {U'a', 1}, {U'。', 1}}));
}

TEST(TypingCost, ALabelThatOnlySpellsGetsTheTicksThatLedToItsOwnFiring) {
    AppDir app;
    app.global = "RepeatFire=0\r\n";
    app.Sheet("s.ini", {"X,1,0,0,9,9,0,1,0x58", "K,1,0,0,9,9,0,1,0x4B", "A,1,0,0,9,9,0,1,0x41"}, "ImeOn=1\r\n");
    tool::ScanModel model = tool::BuildScanModel(app.Path());
    std::u32string text = U32("か");
    tool::ToImeReading(text);
    const auto cost = tool::FindTypingCost(model, text);
    ASSERT_TRUE(cost.has_value());
    EXPECT_EQ(cost->labelTicks, (std::map<int, double>{{1, 5.0}, {2, 7.0}}));
}

TEST(TypingCost, TheCommandCountsKanaAndChecksTheReplayThroughTheIme) {
    AppDir app;
    app.global = "RepeatFire=0\r\n";
    const std::vector<std::string> labels = {"X,1,0,0,9,9,0,1,0x58", "ka,1,0,0,9,9,0,1,0x4B,0x41",
                                             "N,1,0,0,9,9,0,1,0x4E", "Enter,1,0,0,9,9,0,1,0x0D"};
    app.Sheet("s.ini", labels, "ImeOn=1\r\n");
    const std::string appDir = app.Path();
    app.dir.Write("text.txt", "カかん\r\n漢");
    std::ostringstream out, err;
    EXPECT_EQ(tool::RunCost(appDir, app.dir.File("text.txt"), false, true, out, err), 1) << err.str();
    EXPECT_NE(out.str().find("characters: 4\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("untypable:\n  \"漢\" 1\n"), std::string::npos) << out.str();
    const std::string shown = out.str();
    const std::string pattern = shown.substr(shown.find("pattern: ") + 9, shown.find('\n', shown.find("pattern: ")) - shown.find("pattern: ") - 9);
    EXPECT_EQ(tool::ReplayTyping(appDir, pattern), U32("かかん\n"));
    app.sheets.clear();
    app.Sheet("s.ini", labels);  // a sheet that does not turn the IME on
    EXPECT_EQ(tool::ReplayTyping(app.Path(), pattern), U32("kakan\n\n")) << "without the IME the keys are letters";
}

TEST(KeyboardJp109, KeysTypeTheirCharacters) {
    const struct {
        std::uint8_t key;
        bool shift;
        std::optional<char32_t> typed;
    } cases[] = {
        {0x41, false, U'a'}, {0x41, true, U'A'},  {0x32, true, U'"'},  {0x30, true, std::nullopt},
        {0xBA, false, U':'}, {0xBB, true, U'+'},  {0xDE, true, U'~'},  {0xE2, true, U'_'},
        {0xDC, false, U'\\'}, {0x0D, false, U'\n'}, {0x25, false, std::nullopt}, {0x62, false, U'2'},
    };
    for (const auto& c : cases) EXPECT_EQ(CharOfKey(c.key, c.shift), c.typed) << int(c.key) << c.shift;
}

TEST(KeyboardJp109, TextIsUtf8WithLineEndsAsEnter) {
    EXPECT_EQ(DecodeTypingText("a\r\nb\rc\n"), U32("a\nb\nc\n"));
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"})
        EXPECT_EQ(DecodeTypingText(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace scankeys

namespace scankeys {
namespace {

// What a label is, wherever it stands: caption, font size, kind and data.
std::multiset<std::string> Contents(const std::string& file) {
    std::multiset<std::string> contents;
    const IniDocument ini = IniDocument::Load(file);
    for (int i = 0; i < ini.ReadInteger("def", "label_num", 0); ++i) {
        auto fields = SplitCommaText(*ini.Find("labels", "label" + std::to_string(i)));
        fields.erase(fields.begin() + 1, fields.begin() + 4);  // group, left, top
        std::string joined;
        for (const auto& f : fields) joined += f + "|";
        contents.insert(joined);
    }
    return contents;
}

// Where labels may stand: group, left, top, width and height.
std::multiset<std::string> Places(const std::string& file) {
    std::multiset<std::string> places;
    const IniDocument ini = IniDocument::Load(file);
    for (int i = 0; i < ini.ReadInteger("def", "label_num", 0); ++i) {
        const auto fields = SplitCommaText(*ini.Find("labels", "label" + std::to_string(i)));
        places.insert(fields[1] + "," + fields[2] + "," + fields[3] + "," + fields[4] + "," + fields[5]);
    }
    return places;
}

TEST(Optimize, MovesTheTextsLabelOffTheCostlyFirstPlace) {
    AppDir app;
    app.Sheet("s.ini", {"A,1,0,0,9,9,0,1,0x41", "B,1,10,0,9,9,0,1,0x42", "C,1,20,0,9,9,0,1,0x43"});
    const std::string appDir = app.Path();
    app.dir.Write("text.txt", "a");
    std::ostringstream out, err;
    ASSERT_EQ(tool::RunOptimize(appDir, app.dir.File("text.txt"), app.dir.File("s.ini"), app.dir.File("new.ini"), out,
                                err),
              0)
        << err.str();
    // A first in its group costs a round; second, it costs the least.
    EXPECT_EQ(out.str(), "before: 7 ticks, 7.00 ticks per character\nafter:  5 ticks, 5.00 ticks per character\n");
    EXPECT_EQ(Contents(app.dir.File("new.ini")), Contents(app.dir.File("s.ini")));
    EXPECT_EQ(Places(app.dir.File("new.ini")), Places(app.dir.File("s.ini")));
}

TEST(Optimize, AKanaTextThroughTheIme) {
    AppDir app;
    app.Sheet("s.ini", {"ka,1,0,0,9,9,0,1,0x4B,0x41", "X,1,10,0,9,9,0,1,0x58", "Y,1,20,0,9,9,0,1,0x59"},
              "ImeOn=1\r\n");
    const std::string appDir = app.Path();
    app.dir.Write("text.txt", "カ");
    std::ostringstream out, err;
    ASSERT_EQ(tool::RunOptimize(appDir, app.dir.File("text.txt"), app.dir.File("s.ini"), app.dir.File("new.ini"), out,
                                err),
              0)
        << err.str();
    EXPECT_EQ(out.str(), "before: 7 ticks, 7.00 ticks per character\nafter:  5 ticks, 5.00 ticks per character\n");
    EXPECT_EQ(Contents(app.dir.File("new.ini")), Contents(app.dir.File("s.ini")));
}

TEST(Optimize, TheSampleKeyboardForTheLicence) {
    const std::string licence = "/usr/share/common-licenses/GPL-3";
    std::ifstream in(licence, std::ios::binary);
    if (!in) GTEST_SKIP() << "no " << licence;
    std::ostringstream read;
    read << in.rdbuf();
    std::string text = read.str().substr(0, 800);  // every common letter, and quick
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });

    TempDir app;
    for (const auto& entry : std::filesystem::directory_iterator(SCANKEYS_SAMPLES_DIR))
        std::filesystem::copy_file(entry.path(), app.Path() / entry.path().filename());
    app.Write("text.txt", text);
    const std::string appDir = app.Path().string() + "/";
    std::ostringstream out, err;
    ASSERT_EQ(tool::RunOptimize(appDir, app.File("text.txt"), app.File("109.ini"), app.File("new.ini"), out, err), 0)
        << err.str();
    EXPECT_EQ(Contents(app.File("new.ini")), Contents(app.File("109.ini"))) << "every label kept";
    EXPECT_EQ(Places(app.File("new.ini")), Places(app.File("109.ini"))) << "every place kept";
    const auto reports = tool::CheckSheets({app.File("new.ini")}, appDir);
    EXPECT_EQ(tool::ExitStatus(reports), 0) << tool::ReportText(reports);

    // The figure printed is what `cost` says once the new sheet is installed.
    std::smatch before, after;
    const std::string printed = out.str();
    ASSERT_TRUE(std::regex_search(printed, before, std::regex("before: ([0-9]+) ticks")));
    ASSERT_TRUE(std::regex_search(printed, after, std::regex("after:  ([0-9]+) ticks")));
    EXPECT_LT(std::stoll(after[1]), std::stoll(before[1]));
    std::filesystem::copy_file(app.File("new.ini"), app.File("109.ini"), std::filesystem::copy_options::overwrite_existing);
    std::ostringstream cost, costErr;
    ASSERT_EQ(tool::RunCost(appDir, app.File("text.txt"), false, false, cost, costErr), 0) << costErr.str();
    EXPECT_EQ(cost.str().substr(0, cost.str().find('\n')), "ticks: " + after[1].str());
}

}  // namespace
}  // namespace scankeys
