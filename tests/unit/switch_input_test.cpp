#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "program_fixture.h"
#include "scan/switch_latch.h"
#include "simulate.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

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
        {"several taps are one press", 0, {{'d', 100}, {'u', 130}, {'d', 300}, {'u', 330}, {'t', 1000}, {'t', 2000}},
         {{true, true}, {false, false}}},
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
        std::vector<std::pair<bool, bool>> ticks;
        for (const auto& [kind, time] : c.steps) {
            if (kind == 't') {
                const auto r = latch.TakeForTick(time);
                ticks.emplace_back(r.down, r.press);
            } else {
                latch.Set(kind == 'd', time);
            }
        }
        EXPECT_EQ(ticks, c.ticks) << c.what;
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
        std::vector<std::pair<bool, bool>> ticks;
        for (const auto& [kind, time] : c.steps) {
            if (kind == 't') {
                const auto r = latch.TakeForTick(time);
                ticks.emplace_back(r.down, r.press);
            } else {
                latch.Set(kind == 'd', time);
            }
        }
        EXPECT_EQ(ticks, c.ticks) << c.what;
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
    EXPECT_EQ(Cp932ToUtf8(form->JoystickLabel->Caption()), "ジョイスティック未接続");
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
    WriteSettings({"k.ini"});
    Start();
    EXPECT_EQ(services.switchKey, 0);
    EXPECT_EQ(backend.RunningTimers().size(), 1u);  // the tick alone: no sampling
    for (const auto& call : services.All()) EXPECT_EQ(call.find("watchkey"), std::string::npos);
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
    tapAt(3200, 3230);  // two taps, one press: fire at 4000
    tapAt(3400, 3430);
    backend.AdvanceTo(5000);
    EXPECT_EQ(Presses(services.Actions()), 2);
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
    const int polled = Presses("");
    EXPECT_EQ(polled, seen);
    std::cout << "plain poll: " << polled << " of 10000 taps seen, " << (10000 - polled) / 100.0 << "% missed\n";
}

}  // namespace
}  // namespace scankeys
