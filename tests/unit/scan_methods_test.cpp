// Every scanning method and option, as traces of the real program headless:
// the switches one tick (or one moment) at a time, and what the panel shows
// after each.
#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "program_fixture.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

class ScanMethodsTest : public testing::ProgramFixture {
protected:
    // Groups 1 ("1"), 2 ("A", "B", "C") and 3 ("3"); each label types its
    // caption. The second switch, where one is named, is joystick button 2.
    void StartWith(const std::string& global, const std::string& extraDef = "") {
        WriteSheet("k.ini", "k",
                   {"1,1,0,0,9,9,0,1,0x31", "A,2,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42", "C,2,0,0,9,9,0,1,0x43",
                    "3,3,0,0,9,9,0,1,0x33"},
                   extraDef);
        WriteSettings({"k.ini"}, global);
        Start();
        Watch();
    }
    // Reports every tick and every action of a switch between ticks.
    // Times are from the start of the program, which the previous case of a
    // table left wherever it ended on the backend's clock.
    void Watch() {
        start_ = backend.Now();
        form->Clock = [this] { return backend.Now(); };
        form->Timer1->onTimer = [this] {
            form->Timer1Timer();
            lines.push_back(std::to_string(backend.Now() - start_) + " tick " + Shown());
        };
        form->onSwitchAction = [this] {
            lines.push_back(std::to_string(backend.Now() - start_) + " switch " + Shown());
        };
        services.Clear();
        lines.clear();
    }
    void At(std::int64_t ms) { backend.AdvanceTo(start_ + ms); }

    // The mode (g, i or s), the highlighted captions, the bar when in
    // ItemSelected or not 0, and "!" with what was typed since the last look.
    std::string Shown() {
        std::string shown(1, "gis"[form->scan.scanner.ScanMode]);
        if (UTabSheet* sheet = Active()) {
            for (const auto& [group, labels] : sheet->GroupMap)
                for (const ULabel* label : labels)
                    if (label->GetColor() == sheet->HiColor) shown += Cp932ToUtf8(label->Caption());
        }
        const int bar = form->ProgressBar1->Position();
        if (form->scan.scanner.ScanMode == ItemSelected || bar != 0) shown += std::to_string(bar);
        std::string typed;
        for (const std::string& action : services.Actions())
            if (action.rfind("keydown 0x", 0) == 0) typed += static_cast<char>(std::stoi(action.substr(10), nullptr, 16));
        if (!typed.empty()) shown += "!" + typed;
        services.Clear();
        return shown;
    }

    // One character per tick: 0 nothing, 1 the first switch (joystick
    // button 1), 2 the second (button 2), 3 both, - the joystick silent.
    // Returns what each tick showed, separated by blanks.
    std::string Trace(const std::string& pattern) {
        std::string shown;
        for (char c : pattern) {
            services.joystickResult = c == '-' ? 165 : 0;
            services.joystick.buttons = c == '-' ? 0 : static_cast<std::uint32_t>(c - '0');
            const std::size_t before = lines.size();
            while (lines.size() == before) backend.AdvanceTo(*backend.NextDue(*form->Timer1));
            const std::string& line = lines.back();
            shown += (shown.empty() ? "" : " ") + line.substr(line.rfind(' ') + 1);
        }
        return shown;
    }

    // Key 32 (the first switch) or 13 (the second) down or up at a time;
    // returns every report line up to untilMs.
    using Edge = std::tuple<std::int64_t, int, bool>;
    Names Timed(const std::vector<Edge>& edges, std::int64_t untilMs) {
        for (const auto& [time, which, down] : edges) {
            At(time);
            EXPECT_TRUE(services.PressSource({SwitchSource::kKey, std::uint8_t(which == 1 ? 32 : 13)}, down));
        }
        At(untilMs);
        return lines;
    }
    static std::vector<Edge> Taps(int which, const std::vector<std::pair<std::int64_t, std::int64_t>>& taps) {
        std::vector<Edge> edges;
        for (const auto& [down, up] : taps) {
            edges.emplace_back(down, which, true);
            edges.emplace_back(up, which, false);
        }
        return edges;
    }

    Names lines;

private:
    std::int64_t start_ = 0;
};

struct TraceCase {
    const char* what;
    std::string settings;  // lines of section "global"
    std::string pattern;
    std::string shown;
};

TEST_F(ScanMethodsTest, TracesOfEveryMethodAndOption) {
    const std::string step = "ScanMethod=1\r\nSwitch2Button=2\r\n";
    const std::string hold = "ScanMethod=2\r\n";
    const TraceCase cases[] = {
        {"automatic scanning", "", "0101001", "gABC iA iB sB100 sB80 sB60 sB60!B"},
        {"every new setting at its default",
         "ScanMethod=0\r\nPressAtOnce=0\r\nFirstWait=0\r\nScanLoops=0\r\nRepeatFire=1\r\nIgnoreRepeat=0\r\n"
         "SwitchJoystick=0\r\nSwitchButton=1\r\nSwitchMouse=0\r\nSwitch2Button=0\r\nSwitch2Key=0\r\nSwitch2Mouse=0\r\n",
         "0101001", "gABC iA iB sB100 sB80 sB60 sB60!B"},
        {"a second switch does nothing in automatic scanning", "Switch2Button=2\r\n", "0201", "gABC g3 g1 i1"},

        // Step scanning: ticks never move; the first switch steps, the
        // second chooses; in ItemSelected the first ends the dwell.
        {"step scanning", step, "100211020201", "gABC gABC gABC iA iB iB iB sB100 sB80 sB80!B sB80 g3"},
        {"step scanning: both switches at once choose", step, "103", "gABC gABC iA"},
        {"step scanning: a press on the first tick enters the first group", step, "2", "i1"},
        {"step scanning: the dwell times out", step + "Wait=2\r\n", "20200", "i1 i1 s1100 s150 gABC"},
        {"step scanning without a second switch is automatic scanning", "ScanMethod=1\r\n", "0101", "gABC iA iB sB100"},
        {"step scanning: ScanLoops and FirstWait do nothing", step + "ScanLoops=1\r\nFirstWait=1\r\n", "12010101",
         "gABC iA iA iB iB iC iC iA"},
        {"step scanning: a silent joystick freezes the dwell", step, "2020--0", "i1 i1 s1100 s180 s180 s180 s160"},

        // Hold-to-scan: the highlight moves while the switch is held; the
        // release chooses; ItemSelected is as in automatic scanning.
        {"hold-to-scan", hold, "011001110010", "g g gABC iA iA iA iB iC sC100 sC80 sC80!C sC80"},
        {"hold-to-scan: a press over one tick enters the first group", hold, "010", "g g i1"},
        {"hold-to-scan: a held firing press moves nothing afterwards", hold + "RepeatFire=0\r\n", "110101110",
         "g gABC iA iA sA100 g3!A g3 g3 g3"},
        {"hold-to-scan: the dwell counts on while the firing press is held", hold + "Wait=3\r\n", "11010111100",
         "g gABC iA iA sA100 sA100!A sA66 sA33 g3 g3 g3"},

        // FirstWait: rest ticks where the start, EnterItemScan and
        // ReturnToGroupScan put the highlight.
        {"FirstWait at the start: the first group, with its rest", "FirstWait=1\r\n", "000", "g1 g1 gABC"},
        {"FirstWait on the first label", "FirstWait=2\r\n", "000010000", "g1 g1 g1 gABC iA iA iA iB iC"},
        {"FirstWait after the dwell", "FirstWait=1\r\nWait=1\r\n", "000101000", "g1 g1 gABC iA iA sA100 g3 g3 g1"},
        {"a press during the rest", "FirstWait=3\r\n", "1", "i1"},
        {"a press during a later rest", "FirstWait=3\r\n", "00000101", "g1 g1 g1 g1 gABC iA iA sA100"},

        // ScanLoops: the group is left on the tick that would wrap it again.
        {"ScanLoops 1", "ScanLoops=1\r\n", "01000000", "gABC iA iB iC g3 g1 gABC g3"},
        {"ScanLoops 2", "ScanLoops=2\r\n", "010000000", "gABC iA iB iC iA iB iC g3 g1"},
        {"ScanLoops with FirstWait", "ScanLoops=1\r\nFirstWait=1\r\n", "000100000", "g1 g1 gABC iA iA iB iC g3 g3"},
        {"ScanLoops on a group of one label", "ScanLoops=1\r\n", "10", "i1 gABC"},

        // RepeatFire=0: a label fires once and scanning goes on at once.
        {"RepeatFire 0", "RepeatFire=0\r\n", "0101010", "gABC iA iB sB100 sB80 g3!B g1"},
        {"RepeatFire 0 with FirstWait", "RepeatFire=0\r\nFirstWait=1\r\n", "0001010100",
         "g1 g1 gABC iA iA sA100 sA80 g3!A g3 g1"},

        // IgnoreRepeat, measured on the ticks (1000 ms apart).
        {"IgnoreRepeat", "IgnoreRepeat=2500\r\n", "0101010101", "gABC iA iB iC iA sA100 sA80 sA60 sA40 sA40!A"},
        {"IgnoreRepeat just long enough", "IgnoreRepeat=2000\r\n", "01010101", "gABC iA iB sB100 sB80 sB80!B sB80 sB80!B"},

        // Out of range: the default.
        {"a method out of range", "ScanMethod=3\r\n", "0101", "gABC iA iB sB100"},
        {"RepeatFire out of range", "RepeatFire=2\r\n", "010101", "gABC iA iB sB100 sB80 sB80!B"},
    };
    for (const TraceCase& c : cases) {
        StartWith(c.settings);
        EXPECT_EQ(Trace(c.pattern), c.shown) << c.what;
        form.reset();
    }
}

TEST_F(ScanMethodsTest, ASheetsOwnRepeatFireOverridesTheSetting) {
    const struct {
        std::string settings, def, shown;
    } cases[] = {
        {"", "RepeatFire=0\r\n", "gABC iA iB sB100 sB80 g3!B g1"},
        {"RepeatFire=0\r\n", "RepeatFire=1\r\n", "gABC iA iB sB100 sB80 sB80!B sB80"},
        {"RepeatFire=0\r\n", "RepeatFire=7\r\n", "gABC iA iB sB100 sB80 g3!B g1"},  // not 0 or 1: the setting
    };
    for (const auto& c : cases) {
        StartWith(c.settings, c.def);
        EXPECT_EQ(Trace("0101010"), c.shown) << c.settings << c.def;
        form.reset();
    }
}

TEST_F(ScanMethodsTest, PageCommandsWithoutRepeats) {
    // Next sheet returns to the groups itself; close and load leave the
    // scanner in ItemSelected, and then scanning goes on at once on the new
    // active sheet.
    WriteSheet("a.ini", "a", {"n,1,0,0,9,9,0,2,194", "x,1,0,0,9,9,0,2,199", "l,1,0,0,9,9,0,2,198,c.ini",
                              "g2,2,0,0,9,9,0,1,0x32"});
    WriteSheet("b.ini", "b", {"b1,1,0,0,9,9,0,1,0x31", "b2,2,0,0,9,9,0,1,0x32", "b3,3,0,0,9,9,0,1,0x33"});
    WriteSheet("c.ini", "c", {"c1,1,0,0,9,9,0,1,0x31", "c2,2,0,0,9,9,0,1,0x32"});
    const struct {
        const char* what;
        std::string pattern;  // from the first tick, on sheet a; FirstWait rests once on its first label
        std::string sheet;    // active afterwards
        Names highlighted;
    } cases[] = {
        {"next sheet", "10101", "Sheetb", {"b2"}},
        {"close the sheet", "100101", "Sheetb", {"b2"}},
        {"load a sheet", "1000101", "Sheetc", {"c2"}},
    };
    for (const auto& c : cases) {
        WriteSettings({"a.ini", "b.ini"}, "RepeatFire=0\r\nFirstWait=1\r\n");
        Start();
        Watch();
        Trace(c.pattern);
        ASSERT_NE(Active(), nullptr) << c.what;
        EXPECT_EQ(Active()->Name(), c.sheet) << c.what;
        EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups) << c.what;
        Names highlighted;
        for (const auto& [group, labels] : Active()->GroupMap)
            for (const ULabel* label : labels)
                if (label->GetColor() == Active()->HiColor) highlighted.push_back(label->Caption());
        EXPECT_EQ(highlighted, c.highlighted) << c.what;
        EXPECT_EQ(form->scan.scanner.RestCount, 1) << c.what;  // the rest after ReturnToGroupScan
        form.reset();
    }
}

TEST_F(ScanMethodsTest, NestedTicksThatChoseAgainKeepTheirChoice) {
    // The dialog of command 205 lets ticks run: while it is open the dwell
    // runs out and the user chooses the label again. The firing that opened
    // the dialog then leaves the new choice alone. No hold cancels the
    // dialog, so its presses act at once.
    WriteSheet("a.ini", "a", {"o,1,0,0,9,9,0,2,205", "k,1,0,0,9,9,0,1,0x4B"});
    WriteSettings({"a.ini"}, "RepeatFire=0\r\nWait=2\r\nCancelHold=0\r\n");
    Start();
    Watch();
    backend.onOpenDialog = [this](ui::OpenDialog&) -> std::optional<std::string> {
        Trace("00101");  // the dwell ends, the group is entered, its second label chosen
        return std::nullopt;
    };
    // The last press fires: the dialog; its tick ends with the new choice.
    EXPECT_EQ(Trace("0100101"), "gok io ik io so100 so50 sk100");
    EXPECT_EQ(form->scan.scanner.ScanMode, ItemSelected);
    EXPECT_EQ(Shown(), "sk100");
}

TEST_F(ScanMethodsTest, ASheetChosenThatIsLoadedComesForwardWithAWholeDwellToCome) {
    // While the dialog of command 205 is open a tick counts the dwell down;
    // the sheet chosen is loaded already, so it comes forward and scanning
    // goes on from its groups, the next choice's dwell whole.
    WriteSheet("a.ini", "a", {"o,1,0,0,9,9,0,2,205"});
    WriteSheet("b.ini", "b", {"b1,1,0,0,9,9,0,1,0x31", "b2,2,0,0,9,9,0,1,0x32"});
    WriteSettings({"a.ini", "b.ini"}, "Wait=3\r\n");
    Start();
    Watch();
    backend.onOpenDialog = [this](ui::OpenDialog&) -> std::optional<std::string> {
        Trace("0");
        return dir.File("b.ini");
    };
    EXPECT_EQ(Trace("10101"), "io io so100 so66 gb2");
    EXPECT_EQ(PageNames(), (Names{"Sheeta", "Sheetb"}));
    EXPECT_EQ(Active()->Name(), "Sheetb");
    EXPECT_EQ(form->scan.scanner.DwellCount, 3);
    EXPECT_EQ(Trace("1010000"), "ib2 ib2 sb2100 sb266 sb233 gb1 gb2");
}

TEST_F(ScanMethodsTest, ASecondSwitchThatIsTheFirstIsNone) {
    const struct {
        std::string settings;
        std::int32_t method;
    } cases[] = {
        {"ScanMethod=1\r\nSwitch2Button=1\r\n", AutomaticScan},
        {"ScanMethod=1\r\nSwitchKey=32\r\nSwitch2Key=32\r\n", AutomaticScan},
        {"ScanMethod=1\r\nSwitchMouse=2\r\nSwitch2Mouse=2\r\n", AutomaticScan},
        {"ScanMethod=1\r\nSwitchButton=3\r\nSwitch2Button=1\r\n", StepScan},
        {"ScanMethod=1\r\nSwitch2Key=13\r\n", StepScan},
        {"ScanMethod=1\r\nSwitch2Mouse=5\r\n", StepScan},
    };
    for (const auto& c : cases) {
        StartWith(c.settings);
        EXPECT_EQ(form->settings.ScanMethod, c.method) << c.settings;
        form.reset();
    }
}

TEST_F(ScanMethodsTest, SwitchesFromAnyJoystickButtonKeyOrMouseButton) {
    // Joystick 3, button 6: read with joyGetPosEx, since joyGetPos knows four.
    Names reads;
    services.onCall = [&](const FakeCall& call) {
        if (!call.isAction) reads.push_back(call.text);
    };
    // Polled: the reads are the ticks' alone.
    StartWith("LatchPress=0\r\nSwitchJoystick=3\r\nSwitchButton=6\r\n");
    services.onlyJoystick = 3;
    services.joystickResult = 0;
    services.joystick.buttons = 1;  // button 1 is nothing now
    At(1000);
    services.joystick.buttons = 1 << 5;
    At(2000);
    EXPECT_EQ(lines, (Names{"1000 tick gABC", "2000 tick iA"}));
    EXPECT_EQ(reads, (Names{"joystickex 3", "joystickex 3", "joystickex 3"}));  // the panel's, then the ticks'
    form.reset();
    reads.clear();

    // Joystick 2 is silent at the start (3 alone answers): no question either.
    StartWith("LatchPress=0\r\nLearnSwitch=0\r\nSwitchJoystick=2\r\nSwitchButton=4\r\n");
    services.onlyJoystick = 2;
    services.joystick.buttons = 8;
    At(1000);
    EXPECT_EQ(lines, Names{"1000 tick i1"});
    EXPECT_EQ(reads, (Names{"joystick 2", "joystick 2"}));
    form.reset();
    services.onCall = nullptr;

    // A mouse button for the first switch, keys and a mouse button for the
    // second: each is watched, and each works without a joystick.
    StartWith("ScanMethod=1\r\nSwitchMouse=3\r\nSwitch2Key=13\r\nSwitch2Mouse=4\r\n");
    EXPECT_EQ(services.watched, (std::vector<SwitchSource>{{SwitchSource::kMouseButton, 3},
                                                            {SwitchSource::kKey, 13},
                                                            {SwitchSource::kMouseButton, 4}}));
    services.joystickResult = 165;
    auto press = [&](SwitchSource source, std::int64_t at) {
        At(at);
        EXPECT_TRUE(services.PressSource(source, true));
        At(at + 100);
        EXPECT_TRUE(services.PressSource(source, false));
    };
    press({SwitchSource::kMouseButton, 3}, 900);  // step: group 2
    press({SwitchSource::kKey, 13}, 1900);         // enter it
    press({SwitchSource::kMouseButton, 4}, 3900);  // choose A, after a tick that saw the switch up
    EXPECT_EQ(lines, (Names{"1000 tick gABC", "2000 tick iA", "3000 tick iA", "4000 tick sA100"}));
    services.Clear();
    form->Close();
    EXPECT_EQ(services.Actions(), Names{"watchkey 0x00"});
}

TEST_F(ScanMethodsTest, TheSecondSourceOfASwitchKeepsItDown) {
    // The key goes up while the mouse button is down: the switch is still
    // held, so the key going down again is no press.
    StartWith("SwitchKey=32\r\nSwitchMouse=1\r\n");
    services.PressSource({SwitchSource::kKey, 32}, true);
    At(1000);  // press: enter group 1
    services.PressSource({SwitchSource::kMouseButton, 1}, true);
    services.PressSource({SwitchSource::kKey, 32}, false);
    At(2000);
    services.PressSource({SwitchSource::kKey, 32}, true);
    At(3000);
    EXPECT_EQ(lines, (Names{"1000 tick i1", "2000 tick i1", "3000 tick i1"}));
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems);
}

TEST_F(ScanMethodsTest, PressesActedOnAtOnce) {
    const struct {
        const char* what;
        std::string settings;
        std::vector<Edge> edges;
        std::int64_t until;
        Names lines;
    } cases[] = {
        {"each press at once; the next tick a whole interval later",
         "SwitchKey=32\r\nPressAtOnce=1\r\n",
         Taps(1, {{1500, 1600}, {2100, 2200}, {3300, 3400}}),
         5500,
         {"1000 tick gABC", "1500 switch iA", "2100 switch sA100", "3100 tick sA80", "3300 switch sA80!A",
          "4300 tick sA80", "5300 tick sA60"}},
        {"a touch shorter than AcceptTime is nothing; a longer one acts once held that long",
         "SwitchKey=32\r\nPressAtOnce=1\r\nAcceptTime=150\r\n",
         Taps(1, {{1500, 1600}, {2200, 2500}}),
         3500,
         {"1000 tick gABC", "2000 tick g3", "2350 switch i3", "3350 tick i3"}},
        {"IgnoreRepeat on the press times",
         "SwitchKey=32\r\nPressAtOnce=1\r\nIgnoreRepeat=300\r\n",
         Taps(1, {{1500, 1520}, {1600, 1650}, {1900, 1950}}),
         2000,
         {"1000 tick gABC", "1500 switch iA", "1900 switch sA100"}},
        {"step scanning at once",
         "ScanMethod=1\r\nSwitchKey=32\r\nSwitch2Key=13\r\nPressAtOnce=1\r\n",
         {{500, 1, true}, {550, 1, false}, {700, 2, true}, {750, 2, false}, {900, 1, true}, {950, 1, false},
          {1100, 2, true}, {1150, 2, false}, {1300, 2, true}, {1350, 2, false}},
         2400,
         {"500 switch gABC", "700 switch iA", "900 switch iB", "1100 switch sB100", "1300 switch sB100!B",
          "2300 tick sB80"}},
        {"hold-to-scan at once: the press and the release",
         "ScanMethod=2\r\nSwitchKey=32\r\nPressAtOnce=1\r\n",
         Taps(1, {{500, 2700}, {3000, 3100}}),
         4500,
         {"500 switch g", "1500 tick gABC", "2500 tick g3", "2700 switch i3", "3000 switch i3", "3100 switch s3100",
          "4100 tick s380"}},
        {"a press of the key and a tick at the same moment: the tick first",
         "SwitchKey=32\r\nPressAtOnce=1\r\n",
         Taps(1, {{1000, 1100}}),
         2100,
         {"1000 tick gABC", "1000 switch iA", "2000 tick iB"}},
        {"without ticks the switch does nothing", "SwitchKey=32\r\nPressAtOnce=1\r\nTimer=0\r\n",
         Taps(1, {{500, 600}}), 3000, {}},
    };
    for (const auto& c : cases) {
        StartWith(c.settings);
        EXPECT_EQ(Timed(c.edges, c.until), c.lines) << c.what;
        form.reset();
    }
}

TEST_F(ScanMethodsTest, AJoystickPressAtOnceIsSeenByTheTenMillisecondSample) {
    StartWith("PressAtOnce=1\r\n");
    At(1234);
    services.joystick.buttons = 1;
    At(1300);
    services.joystick.buttons = 0;
    At(2300);
    EXPECT_EQ(lines, (Names{"1000 tick gABC", "1240 switch iA", "2240 tick iB"}));
}

// Without a joystick the 10 ms sample asks it nothing, but still looks at
// the switches: a key held for AcceptTime acts then, not at its release.
TEST_F(ScanMethodsTest, AKeyHeldForAcceptTimeActsAtOnceWithoutAJoystick) {
    services.joystickResult = 165;
    StartWith("SwitchKey=32\r\nPressAtOnce=1\r\nAcceptTime=150\r\n");
    Names reads;
    services.onCall = [&](const FakeCall& call) {
        if (!call.isAction && call.text.rfind("joystick", 0) == 0) reads.push_back(call.text);
    };
    EXPECT_EQ(Timed(Taps(1, {{1200, 1900}}), 2500), (Names{"1000 tick gABC", "1350 switch iA", "2350 tick iB"}));
    EXPECT_EQ(reads, (Names{"joystick 0", "joystick 0"}));  // the ticks', no sample's
    services.onCall = nullptr;
}

TEST_F(ScanMethodsTest, APressAtOnceObeysTheGuardsOfATick) {
    // A firing that fails: the error is shown as a tick's, and the press
    // is not taken again by the next tick.
    WriteSheet("a.ini", "a", {"l,1,0,0,9,9,0,2,198,bad.ini"});
    WriteSheet("bad.ini", "bad", {"x,1,0,0,9,9,0,1,notanumber"});
    WriteSettings({"a.ini"}, "SwitchKey=32\r\nPressAtOnce=1\r\n");
    Start();
    Watch();
    for (std::int64_t at : {300, 600, 900}) {
        At(at);
        services.PressSwitchKey(true);
        At(at + 50);
        services.PressSwitchKey(false);
    }
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "'notanumber' は整数ではありません.");
    EXPECT_EQ(lines, (Names{"300 switch il", "600 switch sl100"}));  // the failed firing reports nothing
    At(1900);
    EXPECT_EQ(Errors().size(), 1u);  // the tick did not fire it again
    EXPECT_EQ(lines.back(), "1900 tick sl80");

    // While the program closes, a press does nothing.
    app.Terminate();
    services.Clear();
    services.PressSwitchKey(true);
    EXPECT_TRUE(services.Actions().empty());
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(ScanMethodsTest, APressAtOnceFiresOnceThoughTicksRunInsideIt) {
    // The dialog of command 205 lets ticks run; the key is still held and
    // another key event arrives meanwhile: nothing fires twice.
    WriteSheet("a.ini", "a", {"o,1,0,0,9,9,0,2,205", "k,2,0,0,9,9,0,1,0x4B"});
    WriteSettings({"a.ini"}, "SwitchKey=32\r\nPressAtOnce=1\r\n");
    Start();
    Watch();
    int dialogs = 0;
    backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
        ++dialogs;
        backend.AdvanceTo(backend.Now() + 2500);  // two ticks inside the dialog
        services.PressSwitchKey(true);             // a repeat of the held key
        return std::nullopt;
    };
    services.PressSwitchKey(true);  // enter group 1 at 0
    services.PressSwitchKey(false);
    services.PressSwitchKey(true);  // choose o
    services.PressSwitchKey(false);
    services.PressSwitchKey(true);  // fire o: the dialog
    EXPECT_EQ(dialogs, 1);
    services.PressSwitchKey(false);
    At(3500);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(lines, (Names{"0 switch io", "0 switch so100", "1000 tick so80", "2000 tick so60", "2500 switch so60",
                            "3000 tick so40"}));
}

}  // namespace
}  // namespace scankeys
