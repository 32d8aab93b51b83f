#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "program_fixture.h"
#include "scan/switch_latch.h"
#include "simulate.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

// Steps of a switch: 'd' down or 'u' up at a time, or 't' a tick taken then;
// gives what each tick saw (held, pressed).
std::vector<std::pair<bool, bool>> TicksSeen(SwitchLatch& latch, const std::vector<std::tuple<char, int>>& steps) {
    std::vector<std::pair<bool, bool>> ticks;
    for (const auto& [kind, time] : steps) {
        if (kind == 't') {
            const auto r = latch.TakeForTick(time);
            ticks.emplace_back(r.down, r.press);
        } else {
            latch.Set(kind == 'd', time);
        }
    }
    return ticks;
}

TEST(SwitchLatch, KeepsTapsBetweenTicks) {
    // Each step: set the switch at a time, or take a tick ("t") at a time.
    const struct {
        const char* what;
        int acceptMs;
        std::vector<std::tuple<char, int>> steps;  // 'd' down, 'u' up, 't' tick
        std::vector<std::pair<bool, bool>> ticks;  // what each tick read: down, press
    } cases[] = {
        {"a tap between two ticks is one press", 0, {{'t', 0}, {'d', 100}, {'u', 130}, {'t', 1000}, {'t', 2000}},
         {{false, false}, {true, true}, {false, false}}},
        {"two taps wait for a tick each", 0,
         {{'d', 100}, {'u', 130}, {'d', 300}, {'u', 330}, {'t', 1000}, {'t', 2000}, {'t', 3000}},
         {{true, true}, {true, true}, {false, false}}},
        {"held over ticks: one press, then held", 0, {{'d', 900}, {'t', 1000}, {'t', 2000}, {'u', 2100}, {'t', 3000}},
         {{true, true}, {true, false}, {false, false}}},
        {"a second tap after a held tick is a press", 0,
         {{'d', 900}, {'t', 1000}, {'u', 1100}, {'d', 1200}, {'u', 1230}, {'t', 2000}},
         {{true, true}, {true, true}}},
        {"shorter than the accept time: nothing", 150, {{'d', 100}, {'u', 249}, {'t', 1000}}, {{false, false}}},
        {"exactly the accept time counts", 150, {{'d', 100}, {'u', 250}, {'t', 1000}}, {{true, true}}},
        {"counted at a tick once held long enough", 150, {{'d', 900}, {'t', 1000}, {'t', 2000}, {'u', 2500}},
         {{false, false}, {true, true}}},
        {"held across the tick, counted after it", 150, {{'d', 950}, {'t', 1000}, {'u', 1200}, {'t', 2000}},
         {{false, false}, {true, true}}},
    };
    for (const auto& c : cases) {
        SwitchLatch latch;
        latch.SetAcceptTime(c.acceptMs);
        EXPECT_EQ(TicksSeen(latch, c.steps), c.ticks) << c.what;
    }
}

TEST(SwitchLatch, IgnoresAPressTooSoonAfterTheLastOne) {
    // IgnoreRepeat 300: each step sets the switch or takes a tick ('t').
    const struct {
        const char* what;
        int acceptMs;
        std::vector<std::tuple<char, int>> steps;
        std::vector<std::pair<bool, bool>> ticks;
    } cases[] = {
        {"a bounce after a press is held, but no press", 0,
         {{'d', 100}, {'u', 150}, {'d', 200}, {'t', 1000}, {'u', 1100}, {'t', 2000}},
         {{true, true}, {false, false}}},
        {"a bounce across a tick", 0, {{'d', 950}, {'t', 1000}, {'u', 1010}, {'d', 1100}, {'t', 2000}},
         {{true, true}, {true, false}}},
        {"long enough after", 0, {{'d', 100}, {'u', 150}, {'d', 400}, {'u', 450}, {'t', 1000}, {'d', 1200}, {'t', 2000}},
         {{true, true}, {true, true}}},
        {"measured between the moments presses count", 100,
         {{'d', 100}, {'u', 350}, {'t', 400}, {'d', 450}, {'u', 560}, {'t', 1000}},
         {{true, true}, {true, true}}},
    };
    for (const auto& c : cases) {
        SwitchLatch latch;
        latch.SetAcceptTime(c.acceptMs);
        latch.SetIgnoreTime(300);
        EXPECT_EQ(TicksSeen(latch, c.steps), c.ticks) << c.what;
    }
}

// Presses within one tick wait in order, each for a tick of its own; no
// more than three wait, so that a tremor's burst cannot fire on and on.
TEST(SwitchLatch, PressesWaitInOrderUpToThree) {
    const struct {
        const char* what;
        int acceptMs, ignoreMs;
        std::vector<std::tuple<char, int>> steps;
        std::vector<std::pair<bool, bool>> ticks;
    } cases[] = {
        {"three taps: three ticks", 0, 0,
         {{'d', 100}, {'u', 180}, {'d', 300}, {'u', 380}, {'d', 500}, {'u', 580}, {'t', 1000}, {'t', 2000},
          {'t', 3000}, {'t', 4000}},
         {{true, true}, {true, true}, {true, true}, {false, false}}},
        {"five taps: three wait, the rest are dropped", 0, 0,
         {{'d', 100}, {'u', 150}, {'d', 200}, {'u', 250}, {'d', 300}, {'u', 350}, {'d', 400}, {'u', 450},
          {'d', 500}, {'u', 550}, {'t', 1000}, {'t', 2000}, {'t', 3000}, {'t', 4000}},
         {{true, true}, {true, true}, {true, true}, {false, false}}},
        {"a tap while two wait joins them", 0, 0,
         {{'d', 100}, {'u', 150}, {'d', 200}, {'u', 250}, {'t', 1000}, {'d', 1100}, {'u', 1150}, {'t', 2000},
          {'t', 3000}, {'t', 4000}},
         {{true, true}, {true, true}, {true, true}, {false, false}}},
        {"the accept time still filters", 150, 0,
         {{'d', 100}, {'u', 200}, {'d', 300}, {'u', 460}, {'d', 600}, {'u', 700}, {'d', 800}, {'u', 960},
          {'t', 1000}, {'t', 2000}, {'t', 3000}},
         {{true, true}, {true, true}, {false, false}}},
        {"IgnoreRepeat still filters", 0, 300,
         {{'d', 100}, {'u', 150}, {'d', 200}, {'u', 250}, {'d', 450}, {'u', 500}, {'t', 1000}, {'t', 2000},
          {'t', 3000}},
         {{true, true}, {true, true}, {false, false}}},
    };
    for (const auto& c : cases) {
        SwitchLatch latch;
        latch.SetAcceptTime(c.acceptMs);
        latch.SetIgnoreTime(c.ignoreMs);
        EXPECT_EQ(TicksSeen(latch, c.steps), c.ticks) << c.what;
    }
}

class SwitchKeyTest : public testing::ProgramFixture {
protected:
    void StartWithKeySwitch(const std::string& more = "") {
        WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41", "B,1,0,0,9,9,0,1,0x42"});
        // In hexadecimal: a write-back would change the line.
        WriteSettings({"k.ini"}, "SwitchKey=$20\r\n" + more);
        Start();
    }
    int Presses(const std::vector<std::string>& events) const {
        return static_cast<int>(std::count(events.begin(), events.end(), "keydown 0x41"));
    }
};

TEST_F(SwitchKeyTest, TheKeyWorksAsTheSwitchAndIsGivenBackAtClose) {
    StartWithKeySwitch();
    EXPECT_EQ(services.switchKey, 0x20);
    services.Clear();
    services.joystickResult = 165;  // no joystick: the key still scans
    auto tick = [&](bool keyDown) {
        services.PressSwitchKey(keyDown);
        backend.FireTimers();
    };
    tick(true);   // enter the group: A
    tick(false);  // B
    tick(false);  // A
    tick(true);   // choose A
    tick(false);
    tick(true);  // fire
    EXPECT_EQ(services.Actions(), (Names{"keydown 0x41", "keyup 0x41"}));
    EXPECT_EQ(Cp932ToUtf8(form->JoystickLabel->Caption()), "スイッチ: スペース");  // not the joystick
    services.Clear();
    form->Close();
    EXPECT_EQ(services.Actions(), Names{"watchkey 0x00"});
    // The close adds its five keys and leaves the switch key's line as it was.
    EXPECT_EQ(dir.Read("scankeys.ini"),
              "[global]\r\nSheets=1\r\nSwitchKey=$20\r\n"
              "Top=650\r\nLeft=20\r\nWidth=517\r\nHeight=325\r\nTouchOn=0\r\n"
              "[Sheet]\r\nDefFile0=k.ini\r\n");
}

TEST_F(SwitchKeyTest, WithoutTheNewSettingsNothingIsTaken) {
    WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41"});
    WriteSettings({"k.ini"}, "LatchPress=0\r\n");
    Start();
    EXPECT_EQ(services.switchKey, 0);
    EXPECT_EQ(backend.RunningTimers().size(), 1u);  // the tick alone: no sampling
    Ticks("0101");
    for (const auto& call : services.All()) {
        EXPECT_EQ(call.find("watchkey"), std::string::npos);
        EXPECT_EQ(call.find("switchkeyhook"), std::string::npos);
    }
}

// The hook's reports reach the latch late when this thread was busy (a
// program starting, say); the latch must see when the key really moved.
TEST_F(SwitchKeyTest, ALateReportCountsWithTheTimeTheKeyMoved) {
    const struct {
        const char* what;
        int downAge, upAge;  // at the report, 2000 ms after the last tick
        int presses;
    } cases[] = {
        {"a 200 ms tap reported 1900 ms late counts", 1900, 1700, 1},
        {"a 100 ms tap reported late is still too short", 1900, 1800, 0},
        {"reported as it happens", 0, 0, 0},  // held 0 ms: shorter than the accept time
    };
    for (const auto& c : cases) {
        StartWithKeySwitch("LatchPress=1\r\nAcceptTime=150\r\nWait=1000\r\nTimer=3000\r\n");
        form->Clock = [this] { return backend.Now(); };
        const auto modeBefore = form->scan.scanner.ScanMode;
        const std::int64_t start = backend.Now();
        backend.AdvanceTo(start + 2000);
        services.PressSwitchKey(true, c.downAge);
        services.PressSwitchKey(false, c.upAge);
        backend.AdvanceTo(start + 3000);  // the first tick
        EXPECT_EQ(form->scan.scanner.ScanMode == ScanItems ? 1 : 0, c.presses) << c.what;
        EXPECT_EQ(modeBefore, ScanGroups);
        form.reset();
        NewApplication();
    }
}

TEST_F(SwitchKeyTest, AHookThatStopsIsPutBackAndTheIndicatorSaysSo) {
    // Polled: latched, the press the old hook saw would count once.
    StartWithKeySwitch("LatchPress=0\r\n");
    auto caption = [&] { return Cp932ToUtf8(form->JoystickLabel->Caption()); };
    Tick(0);
    EXPECT_EQ(caption(), "ジョイスティック接続");
    services.PressSwitchKey(true);  // the old hook saw a down and then stopped
    services.switchKeyHookDead = true;
    services.Clear();
    Tick(0);
    EXPECT_EQ(caption(), "スイッチキー停止");
    EXPECT_EQ(form->JoystickLabel->GetColor(), form->settings.NormalColor);
    EXPECT_EQ(services.Actions(), Names{"watchkey 0x20"});  // put back at once
    Tick(0);
    EXPECT_EQ(caption(), "ジョイスティック接続");
    EXPECT_EQ(form->JoystickLabel->GetColor(), form->settings.LockedColor);
    // The down the old hook reported does not hold the switch: a press on
    // the new hook enters a group.
    ASSERT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    services.PressSwitchKey(true);
    Tick(0);
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems);
}

TEST_F(SwitchKeyTest, ARefusedHookIsAskedForAgainOnEveryTickAndShown) {
    services.switchKeyHookRefused = true;
    StartWithKeySwitch();
    auto caption = [&] { return Cp932ToUtf8(form->JoystickLabel->Caption()); };
    EXPECT_EQ(caption(), "スイッチキー停止");  // before the first tick
    services.Clear();
    Ticks("00");
    EXPECT_EQ(services.Actions(), (Names{"watchkey 0x20", "watchkey 0x20"}));
    EXPECT_EQ(caption(), "スイッチキー停止");
    services.switchKeyHookRefused = false;
    Tick(0);  // granted on this tick, seen working on the next
    EXPECT_EQ(caption(), "スイッチキー停止");
    services.Clear();
    Tick(0);
    EXPECT_EQ(caption(), "ジョイスティック接続");
    EXPECT_TRUE(services.Actions().empty());
    services.PressSwitchKey(true);
    Tick(0);
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems);
}

// Every key and mouse button among the switches is checked, the second
// switch's too; a dead hook lets go of every down it reported, and the
// indicator says "switch key" only when a key is among the switches.
TEST_F(SwitchKeyTest, EveryWatchedSourceIsCheckedAndTheIndicatorNamesWhatStopped) {
    const struct {
        const char* settings;
        SwitchSource enters;  // the source whose press enters a group
        const char* stopped;
        const char* watched;
    } cases[] = {
        // Polled: latched, the press the old hook saw would count once.
        {"LatchPress=0\r\nSwitchMouse=3\r\n", {SwitchSource::kMouseButton, 3}, "スイッチ停止", "watchkey mouse 3"},
        {"LatchPress=0\r\nScanMethod=1\r\nSwitchMouse=3\r\nSwitch2Key=13\r\n", {SwitchSource::kKey, 13},
         "スイッチキー停止", "watchkey mouse 3 0x0D"},
    };
    for (const auto& c : cases) {
        WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41"});
        WriteSettings({"k.ini"}, c.settings);
        Start();
        auto caption = [&] { return Cp932ToUtf8(form->JoystickLabel->Caption()); };
        Tick(0);
        EXPECT_EQ(caption(), "ジョイスティック接続") << c.settings;
        EXPECT_TRUE(services.PressSource(c.enters, true));  // seen by the old hook, its up never
        services.switchKeyHookDead = true;
        services.Clear();
        Tick(0);
        EXPECT_EQ(caption(), c.stopped) << c.settings;
        EXPECT_EQ(form->JoystickLabel->GetColor(), form->settings.NormalColor);
        EXPECT_EQ(services.Actions(), Names{c.watched}) << c.settings;  // every source, put back at once
        Tick(0);
        EXPECT_EQ(caption(), "ジョイスティック接続") << c.settings;
        // The down the old hook reported does not hold the switch: a press
        // on the new hook enters a group.
        ASSERT_EQ(form->scan.scanner.ScanMode, ScanGroups) << c.settings;
        EXPECT_TRUE(services.PressSource(c.enters, true));
        Tick(0);
        EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems) << c.settings;
        form.reset();
    }
}

// Polling an absent joystick is slow on some systems: between ticks it is
// asked only while it answered on the last tick.
TEST_F(SwitchKeyTest, TheJoystickIsSampledBetweenTicksOnlyWhileItAnswers) {
    WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41"});
    WriteSettings({"k.ini"}, "LatchPress=1\r\n");
    services.joystickResult = 165;
    Start();
    form->Clock = [this] { return backend.Now(); };
    auto readsUntil = [&](std::int64_t time) {
        services.Clear();
        backend.AdvanceTo(time);
        const auto all = services.All();
        return std::count(all.begin(), all.end(), "joystick 0");
    };
    EXPECT_EQ(readsUntil(3000), 3);  // absent from the start: the ticks alone
    services.joystickResult = 0;
    EXPECT_EQ(readsUntil(4000), 1);  // the tick at 4000 finds it
    EXPECT_EQ(readsUntil(5000), 101);  // a sample every 10 ms, and the tick
    services.joystickResult = 165;
    EXPECT_EQ(readsUntil(6000), 101);  // asked until a tick finds it gone
    EXPECT_EQ(readsUntil(8000), 2);
    // Still the switch while it answers: a 30 ms press between ticks counts.
    services.joystickResult = 0;
    backend.AdvanceTo(9000);
    services.joystick.buttons = 1;
    backend.AdvanceTo(9530);
    services.joystick.buttons = 0;
    ASSERT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    backend.AdvanceTo(10000);
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems);
}

TEST_F(SwitchKeyTest, LatchedTapsBetweenTicksAreEachOnePress) {
    StartWithKeySwitch("LatchPress=1\r\nWait=1000\r\n");
    form->Clock = [this] { return backend.Now(); };
    auto tapAt = [&](std::int64_t down, std::int64_t up) {
        backend.AdvanceTo(down);
        services.PressSwitchKey(true);
        backend.AdvanceTo(up);
        services.PressSwitchKey(false);
    };
    tapAt(100, 140);    // enter at 1000
    tapAt(1100, 1150);  // choose A at 2000
    tapAt(2500, 2530);  // fire at 3000
    tapAt(3200, 3230);  // two taps, two presses: fire at 4000 and 5000
    tapAt(3400, 3430);
    backend.AdvanceTo(5000);
    EXPECT_EQ(Presses(services.Actions()), 3);
}

// 10,000 taps of 30 to 300 ms, one starting in each tick's interval, at the
// default tick of 1000 ms; the switch key reports each at its exact times.
class TapStatistics : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(8);
        std::uniform_int_distribution<int> startIn(0, 799), length(30, 300);
        std::int64_t lastUp = 0;
        for (int i = 0; i < 10000; ++i) {
            const std::int64_t down = std::max<std::int64_t>(1000 + i * 1000 + startIn(random), lastUp + 50);
            taps.emplace_back(down, down + length(random));
            lastUp = taps.back().second;
        }
        dir.Write("k.ini", "[def]\r\nID=k\r\nlabel_num=1\r\n[labels]\r\nlabel0=A,1,0,0,9,9,0,1,0x41\r\n");
    }
    // Presses the program acted on: two to enter and choose, then one per firing.
    int Presses(const std::string& settings) {
        dir.Write("scankeys.ini", "[global]\r\nWait=100000000\r\nSwitchKey=32\r\n" + settings +
                                      "[Sheet]\r\nDefFile0=k.ini\r\n");
        std::ostringstream out;
        tool::SimulateTaps(dir.Path().string() + "/", taps, 10000 * 1000 + 3000, out);
        const std::string text = out.str();
        int fired = 0;
        for (auto at = text.find("keydown 0x41"); at != std::string::npos; at = text.find("keydown 0x41", at + 1))
            ++fired;
        return fired + 2;
    }
    testing::TempDir dir;
    std::vector<tool::Tap> taps;
};

TEST_F(TapStatistics, LatchedEveryTapCountsOnceAndTheAcceptTimeIgnoresTheShortOnes) {
    EXPECT_EQ(Presses("LatchPress=1\r\n"), 10000);
    EXPECT_EQ(Presses(""), 10000);  // latched by default
    const auto longEnough = std::count_if(taps.begin(), taps.end(), [](auto& t) { return t.second - t.first >= 150; });
    EXPECT_EQ(Presses("LatchPress=1\r\nAcceptTime=150\r\n"), longEnough);
    // The plain poll sees a tap only when it is down at a tick (an edge at
    // the very moment of a tick comes after it), and only when the tick
    // before saw the switch up.
    int seen = 0;
    bool before = false;
    for (std::size_t tap = 0, tick = 1000; tick <= 10000 * 1000 + 3000; tick += 1000) {
        while (tap < taps.size() && taps[tap].second < static_cast<std::int64_t>(tick)) ++tap;
        const bool down = tap < taps.size() && taps[tap].first < static_cast<std::int64_t>(tick);
        seen += down && !before;
        before = down;
    }
    const int polled = Presses("LatchPress=0\r\n");
    EXPECT_EQ(polled, seen);
    std::cout << "plain poll: " << polled << " of 10000 taps seen, " << (10000 - polled) / 100.0 << "% missed\n";
}

}  // namespace
}  // namespace scankeys
