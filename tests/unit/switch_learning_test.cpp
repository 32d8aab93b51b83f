// The switch at the first start: learned from two presses, written to the
// settings file, named on the status panel; and the joystick read by the
// services between ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <tuple>
#include <vector>

#include "base/messages.h"
#include "command_line.h"
#include "panel/switch_learning.h"
#include "program_fixture.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

// Virtual key codes: 0x20 is the space bar, 32 in decimal, which is the number the settings file
// is later searched for. 0x41 is the A key.
constexpr SwitchSource kSpace{SwitchSource::kKey, 0x20}, kKeyA{SwitchSource::kKey, 0x41};
// The button numbers are also the values the settings use, so a learned kMiddle is written as
// SwitchMouse=3.
constexpr SwitchSource kLeft{SwitchSource::kMouseButton, 1}, kRight{SwitchSource::kMouseButton, 2},
    kMiddle{SwitchSource::kMouseButton, 3}, kSide{SwitchSource::kMouseButton, 4};

// Learning happens on the down event of the second press, so learnedAt points at a 'd' step in the
// rows that learn. In the late row the press at 5001 misses the one at 0 by a millisecond and
// becomes a first press itself; 6000 is 999 ms after it and completes the pair at step 4. In the
// row with another key, A at 200 displaces Space, Space at 400 displaces A, and Space at 600
// completes the pair.
TEST(SwitchLearner, TheSameKeyOrButtonTwiceWithinFiveSecondsWithNothingBetween) {
    // Each step: a source down ('d') or up ('u') at a time.
    const struct {
        const char* what;
        // Times are in milliseconds. A second 'd' with no 'u' before it stands for the repeat of a
        // held key.
        std::vector<std::tuple<SwitchSource, char, int>> steps;
        // Counted from 0, as an index into steps.
        int learnedAt;  // the step that learns it; -1: none
        SwitchSource learned;
    } cases[] = {
        {"Space twice", {{kSpace, 'd', 0}, {kSpace, 'u', 100}, {kSpace, 'd', 4000}}, 2, kSpace},
        {"exactly five seconds apart", {{kSpace, 'd', 0}, {kSpace, 'u', 100}, {kSpace, 'd', 5000}}, 2, kSpace},
        {"too late: the late press starts a new pair",
         {{kSpace, 'd', 0}, {kSpace, 'u', 100}, {kSpace, 'd', 5001}, {kSpace, 'u', 5100}, {kSpace, 'd', 6000}},
         4, kSpace},
        {"another key between starts again",
         {{kSpace, 'd', 0}, {kSpace, 'u', 100}, {kKeyA, 'd', 200}, {kKeyA, 'u', 300}, {kSpace, 'd', 400},
          {kSpace, 'u', 500}, {kSpace, 'd', 600}},
         6, kSpace},
        {"a mouse button between starts again",
         {{kSpace, 'd', 0}, {kSpace, 'u', 100}, {kMiddle, 'd', 200}, {kMiddle, 'u', 300}, {kSpace, 'd', 400}}, -1,
         {}},
        {"the left button is the carer's: it neither counts nor breaks a pair",
         {{kSpace, 'd', 0}, {kSpace, 'u', 100}, {kLeft, 'd', 200}, {kLeft, 'u', 300}, {kSpace, 'd', 400}}, 4, kSpace},
        {"the left button twice is no switch", {{kLeft, 'd', 0}, {kLeft, 'u', 100}, {kLeft, 'd', 200}}, -1, {}},
        {"the right button twice", {{kRight, 'd', 0}, {kRight, 'u', 100}, {kRight, 'd', 200}}, 2, kRight},
        {"the middle button twice", {{kMiddle, 'd', 0}, {kMiddle, 'u', 100}, {kMiddle, 'd', 200}}, 2, kMiddle},
        {"a side button is no switch", {{kSide, 'd', 0}, {kSide, 'u', 100}, {kSide, 'd', 200}}, -1, {}},
        {"a held key's repeats are no presses",
         {{kSpace, 'd', 0}, {kSpace, 'd', 500}, {kSpace, 'd', 530}, {kSpace, 'u', 600}, {kSpace, 'd', 900}}, 4,
         kSpace},
    };
    for (const auto& c : cases) {
        // A new learner for each row, so that half a pair left by one row can't complete in the
        // next.
        SwitchLearner learner;
        int learnedAt = -1;
        std::optional<SwitchSource> learned;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& [source, kind, time] = c.steps[i];
            // The first answer is kept, but the remaining steps still run.
            if (auto found = learner.Event(source, kind == 'd', time); found && learnedAt < 0) {
                learnedAt = static_cast<int>(i);
                learned = found;
            }
        }
        EXPECT_EQ(learnedAt, c.learnedAt) << c.what;
        // Rows with -1 hold an empty source as a filler; the index check above already proves that
        // nothing was learned.
        if (c.learnedAt >= 0) {
            EXPECT_EQ(learned, c.learned) << c.what;
        }
    }
}

// Starts the panel with no switch named and plays presses on the fake clock. PressAt feeds the
// learning path, TapAt the ordinary switch key path once a switch is known.
class LearnSwitchTest : public testing::ProgramFixture {
protected:
    // Two keys in one group; no joystick answers.
    void StartUnnamed(const std::string& global = "", const std::string& settingsFile = "scankeys.ini") {
        WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41", "B,1,0,0,9,9,0,1,0x42"});
        // Any other name leaves scankeys.ini as the test prepared it; the test with a folder in
        // its place relies on this.
        if (settingsFile == "scankeys.ini") WriteSettings({"k.ini"}, global);
        // Must be set before Start, which decides from the joystick's answer whether to ask for a
        // switch. A result of 0 is a joystick that answers.
        services.joystickResult = 165;
        Start();
        // Ties the form's time to the fake backend, so AdvanceTo alone decides how far apart two
        // presses are.
        form->Clock = [this] { return backend.Now(); };
    }
    // The label holds CP932 bytes; converting them lets the tests compare with UTF-8 literals.
    std::string Caption() const { return Cp932ToUtf8(form->JoystickLabel->Caption()); }
    // Needs both signs: the services were asked to learn, and the form is still waiting. The log
    // entry alone would stay true after learning has ended, until the log is cleared.
    bool Learning() const {
        const auto all = services.All();
        return std::find(all.begin(), all.end(), "learnswitch") != all.end() && form->switches.Learning();
    }
    // A press of 100 ms while learning, at `at`.
    void PressAt(const SwitchSource& source, std::int64_t at) {
        backend.AdvanceTo(at);
        // The down event has to be taken by the learning. The release is not checked, because the
        // second press has already ended the learning by then.
        EXPECT_TRUE(services.PressWhileLearning(source, true));
        backend.AdvanceTo(at + 100);
        services.PressWhileLearning(source, false);
    }
    // Down and up lie 80 ms apart. The times passed in must rise from call to call, as the clock
    // is moved to each of them.
    void TapAt(std::int64_t at) {
        backend.AdvanceTo(at);
        services.PressSwitchKey(true);
        backend.AdvanceTo(at + 80);
        services.PressSwitchKey(false);
    }
};

// Follows one switch from the question to its use: learned, watched, shown, saved, then used to
// choose a key.
TEST_F(LearnSwitchTest, TwoPressesOfAKeyMakeItTheSwitchKeptInTheSettings) {
    StartUnnamed();
    ASSERT_TRUE(Learning());
    EXPECT_EQ(Caption(), "スイッチを2回押してください");
    backend.AdvanceTo(3000);  // nothing scans meanwhile
    EXPECT_TRUE(Highlighted().empty());
    PressAt(kSpace, 3100);
    PressAt(kSpace, 4100);
    EXPECT_FALSE(form->switches.Learning());
    // Once learned, the source is handed to the services to watch; without that the taps below
    // would do nothing.
    EXPECT_EQ(services.watched, (std::vector<SwitchSource>{kSpace}));
    EXPECT_EQ(Caption(), "スイッチ: スペース");
    EXPECT_EQ(form->JoystickLabel->GetColor(), form->settings.LockedColor);
    // The line is in the file right after learning, before the form closes.
    EXPECT_NE(dir.Read("scankeys.ini").find("SwitchKey=32\r\n"), std::string::npos);
    // Three taps between ticks: enter, choose, fire, with no other setting.
    services.Clear();
    TapAt(5100);
    TapAt(6100);
    TapAt(7100);
    backend.AdvanceTo(8000);
    // Of the two keys in the group the first, A, is sent. The log was cleared after learning, so
    // these two entries come from the taps alone.
    EXPECT_EQ(services.Actions(), (Names{"keydown 0x41", "keyup 0x41"}));
    form->Close();
    // Looked up again because closing must not lose the learned line.
    EXPECT_NE(dir.Read("scankeys.ini").find("SwitchKey=32\r\n"), std::string::npos);
}

TEST_F(LearnSwitchTest, TheMiddleButtonTwiceBecomesTheMouseSwitch) {
    StartUnnamed();
    PressAt(kMiddle, 1100);
    PressAt(kMiddle, 2100);
    EXPECT_EQ(services.watched, (std::vector<SwitchSource>{kMiddle}));
    EXPECT_EQ(Caption(), "スイッチ: マウス中ボタン");
    EXPECT_NE(dir.Read("scankeys.ini").find("SwitchMouse=3\r\n"), std::string::npos);
    // Searched without "=" so that a SwitchKey line with any value would fail: a mouse switch must
    // not leave a key switch beside it.
    EXPECT_EQ(dir.Read("scankeys.ini").find("SwitchKey"), std::string::npos);
}

// Four starts that must not ask: a joystick answers, learning is turned off, or a key or mouse
// button is already named. The caption shows which of these the panel went by.
TEST_F(LearnSwitchTest, NothingIsLearnedWhereASwitchIsThereOrTheSettingsSayNo) {
    const struct {
        const char* what;
        // Lines put into the settings file for this row.
        const char* global;
        unsigned joystick;
        const char* caption;
    } cases[] = {
        {"a joystick that answers is the switch", "", 0, "ジョイスティック接続"},
        {"LearnSwitch=0: the old start", "LearnSwitch=0\r\n", 165, "ジョイスティック未接続"},
        {"a key named", "SwitchKey=13\r\n", 165, "スイッチ: Enter (改行)"},
        {"a mouse button named", "SwitchMouse=2\r\n", 165, "スイッチ: マウス右ボタン"},
    };
    for (const auto& c : cases) {
        WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41"});
        WriteSettings({"k.ini"}, c.global);
        // The log lasts from row to row, so without clearing it the count below would cover
        // earlier starts too.
        services.Clear();
        services.joystickResult = c.joystick;
        Start();
        const auto all = services.All();
        EXPECT_EQ(std::count(all.begin(), all.end(), "learnswitch"), 0) << c.what;
        EXPECT_FALSE(form->switches.Learning()) << c.what;
        EXPECT_EQ(Caption(), c.caption) << c.what;
        // Drops this row's form before the next row rewrites the files and starts again.
        form.reset();
    }
}

// The start finds no joystick and asks; one tick with an answering joystick withdraws the
// question. The services must be told to stop exactly once, or they would go on taking presses for
// a learner that is no longer waiting.
TEST_F(LearnSwitchTest, AJoystickThatComesToAnswerEndsTheQuestion) {
    StartUnnamed();
    ASSERT_TRUE(Learning());
    Tick(0);
    EXPECT_FALSE(form->switches.Learning());
    const auto all = services.All();
    EXPECT_EQ(std::count(all.begin(), all.end(), "learnswitch stop"), 1);
    EXPECT_EQ(Caption(), "ジョイスティック接続");
}

TEST_F(LearnSwitchTest, ASwitchTheFileCannotKeepServesThisSession) {
    // The settings file a folder: read as none, and never written.
    std::filesystem::create_directory(dir.Path() / "scankeys.ini");
    // "none" keeps StartUnnamed from writing settings over the folder made above.
    StartUnnamed("", "none");
    ASSERT_TRUE(Learning());
    PressAt(kSpace, 100);
    PressAt(kSpace, 300);
    EXPECT_EQ(Caption(), "スイッチを保存できません");
    // Failing to save changes the caption but not the switch: Space is watched all the same.
    EXPECT_EQ(services.watched, (std::vector<SwitchSource>{kSpace}));
}

// The status texts fit the switch indicator: a full-width character one em
// of the 7-point font (7 x 96 / 72 px), any other half an em.
double WidthOf(const std::string& sjis) {
    double ems = 0;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        // Lead bytes of two-byte Shift_JIS characters. The gap from 0xA0 to 0xDF holds the
        // half-width katakana, single bytes that count half an em.
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        ems += lead ? 1.0 : 0.5;
        // Steps over the trail byte, which would otherwise add another half em or be taken for a
        // lead byte.
        if (lead) ++i;
    }
    // One em is 9.33 px, so the eight full-width characters of スイッチキー停止 take about 74.7 px. ems is
    // a double and comes first, so the division doesn't truncate.
    return ems * 7 * 96 / 72;
}

TEST_F(LearnSwitchTest, EverySwitchTextFitsItsIndicator) {
    StartUnnamed();
    // Taken from the running form, so a change to the label's width is tested against the texts at
    // once.
    const int room = form->JoystickLabel->Bounds().width;
    std::vector<std::string> texts = {SJIS_TEXT("スイッチを2回押してください"), SJIS_TEXT("スイッチを保存できません"),
                                      SJIS_TEXT("ジョイスティック未接続"), SJIS_TEXT("スイッチキー停止")};
    // Runs through all nonzero key codes, so whatever SwitchName gives for a code without a name
    // of its own has to fit too.
    for (int code = 1; code <= 255; ++code)
        texts.push_back(TForm1::SwitchName({SwitchSource::kKey, static_cast<std::uint8_t>(code)}));
    for (std::uint8_t button = 1; button <= 5; ++button)
        texts.push_back(TForm1::SwitchName({SwitchSource::kMouseButton, button}));
    for (const std::string& text : texts) EXPECT_LE(WidthOf(text), room) << Cp932ToUtf8(text);
    // The other indicators keep their room and end before the bar.
    for (ULabel* indicator : {form->TouchLabel, form->ShiftLockLabel, form->CtrlLockLabel, form->AltLockLabel}) {
        EXPECT_LE(WidthOf(indicator->Caption()), indicator->Bounds().width) << Cp932ToUtf8(indicator->Caption());
        // A caption may fit its own label while the label runs under the bar, so the right edge is
        // checked separately.
        EXPECT_LE(indicator->Bounds().left + indicator->Bounds().width, form->ProgressBar1->Bounds().left);
    }
}

// Where the services sample the joystick on a thread of their own, the
// panel's own 10 ms sampler stays off; a 50 ms press between ticks counts.
TEST_F(LearnSwitchTest, TheServicesSampleTheJoystickBetweenTicks) {
    // Set before Start, where the panel chooses between the services' sampling and its own.
    services.samplesJoystick = true;
    WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41"});
    WriteSettings({"k.ini"});
    Start();
    form->Clock = [this] { return backend.Now(); };
    auto all = services.All();
    EXPECT_EQ(std::count(all.begin(), all.end(), "samplejoystick 0"), 1);
    EXPECT_EQ(backend.RunningTimers().size(), 1u);  // the tick alone
    backend.AdvanceTo(1500);
    ASSERT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    // The press begins at 1500 and is over at 1550. Had it been missed between ticks, the scan
    // would still be on groups at 2000.
    EXPECT_TRUE(services.MoveJoystick(1));
    backend.AdvanceTo(1550);
    EXPECT_TRUE(services.MoveJoystick(0));
    backend.AdvanceTo(2000);
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems);
    form->Close();
    // A false result means that nobody is listening for samples any more.
    EXPECT_FALSE(services.MoveJoystick(1)) << "stopped at close";

    // LatchPress=0: read at the ticks alone, as before.
    NewApplication();
    // samplesJoystick is still true, so the setting alone accounts for the missing request below.
    // The log is cleared to count this start only.
    services.Clear();
    WriteSettings({"k.ini"}, "LatchPress=0\r\n");
    Start();
    all = services.All();
    EXPECT_EQ(std::count(all.begin(), all.end(), "samplejoystick 0"), 0);
    EXPECT_EQ(backend.RunningTimers().size(), 1u);
}

// One digit of the switch string gives one output line. The presses in digits 1 and 3 teach Space,
// so "switch key 0x20" stands in the third line; digits 5, 7 and 9 then enter, choose and fire,
// which sends the key in the ninth.
TEST(SimulateLearning, WithoutAJoystickTheSwitchIsLearnedFromSpace) {
    testing::TempDir dir;
    dir.Write("k.ini", "[def]\r\nID=k\r\nlabel_num=1\r\n[labels]\r\nlabel0=A,1,0,0,9,9,0,1,0x41\r\n");
    dir.Write("scankeys.ini", "[global]\r\n[Sheet]\r\nDefFile0=k.ini\r\n");
    std::ostringstream out, err;
    ASSERT_EQ(tool::RunCommand({"simulate", "--app-dir", dir.Path().string(), "--no-joystick", "--switch", "101010101"},
                               out, err),
              0)
        << err.str();
    std::vector<std::string> events;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // Cuts off whatever precedes the events, so other fields can't upset the comparison. A
        // line without events is kept whole and makes it fail visibly.
        const auto at = line.find("\"events\":");
        events.push_back(at == std::string::npos ? line : line.substr(at));
    }
    EXPECT_EQ(events, (Names{"\"events\":[\"learn switch\"]}", "\"events\":[]}", "\"events\":[\"switch key 0x20\"]}",
                             "\"events\":[]}", "\"events\":[]}", "\"events\":[]}", "\"events\":[]}",
                             "\"events\":[]}", "\"events\":[\"keydown 0x41\",\"keyup 0x41\"]}"}));
    EXPECT_EQ(dir.Read("scankeys.ini"), "[global]\r\n[Sheet]\r\nDefFile0=k.ini\r\n");  // never written
}

}  // namespace
}  // namespace scankeys
