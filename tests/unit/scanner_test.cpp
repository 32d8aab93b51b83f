#include <gtest/gtest.h>

#include "program_fixture.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

class ScannerTest : public testing::ProgramFixture {
protected:
    // A sheet of groups 1, 2 and 3; group 2 has the keys A, B and C.
    void StartWithKeys(const std::string& global = "") {
        WriteSheet("k.ini", "k", {"g1,1,0,0,9,9,0,1,0x31", "A,2,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42",
                                  "C,2,0,0,9,9,0,1,0x43", "g3,3,0,0,9,9,0,1,0x33"});
        WriteSettings({"k.ini"}, global);
        Start();
        services.Clear();
    }
    int Bar() const { return form->ProgressBar1->Position(); }
    // The keys typed since the last look.
    Names Typed() {
        auto actions = services.Actions();
        services.Clear();
        return actions;
    }
};

TEST_F(ScannerTest, IdleTicksStepOverTheGroupsFromTheSecond) {
    StartWithKeys();
    const Names expected[] = {{"A", "B", "C"}, {"g3"}, {"g1"}, {"A", "B", "C"}};
    for (const auto& highlighted : expected) {
        Tick(0);
        EXPECT_EQ(Highlighted(), highlighted);
    }
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups);
}

TEST_F(ScannerTest, PressesEnterAGroupChooseALabelAndFireIt) {
    StartWithKeys();
    Ticks("0");  // group 2 highlighted
    Tick(1);
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems);
    EXPECT_EQ(Highlighted(), Names{"A"});
    EXPECT_EQ(Bar(), 0);
    Ticks("00");
    EXPECT_EQ(Highlighted(), Names{"C"});
    Tick(1);
    EXPECT_EQ(form->scan.scanner.ScanMode, ItemSelected);
    EXPECT_EQ(Bar(), 100);
    EXPECT_TRUE(Typed().empty());  // choosing fires nothing
    Ticks("01");
    EXPECT_EQ(Typed(), (Names{"keydown 0x43", "keyup 0x43"}));
    EXPECT_EQ(Highlighted(), Names{"C"});  // the chosen label stays highlighted
}

TEST_F(ScannerTest, TheDwellCountsDownOnTheBar) {
    const struct {
        int wait;
        std::vector<int> bars;  // after each idle tick, the last one returning to the groups
    } cases[] = {{5, {80, 60, 40, 20, 0}}, {3, {66, 33, 0}}, {1, {0}}};
    for (const auto& c : cases) {
        StartWithKeys("Wait=" + std::to_string(c.wait) + "\r\n");
        Ticks("010");  // group 2, then its first label... chosen next
        Tick(1);
        ASSERT_EQ(form->scan.scanner.ScanMode, ItemSelected);
        for (std::size_t i = 0; i < c.bars.size(); ++i) {
            EXPECT_EQ(form->scan.scanner.ScanMode, ItemSelected) << c.wait;
            Tick(0);
            EXPECT_EQ(Bar(), c.bars[i]) << "Wait " << c.wait << " tick " << i;
        }
        EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups) << c.wait;
        EXPECT_EQ(form->scan.scanner.DwellCount, c.wait);
        EXPECT_EQ(Highlighted(), Names{"g3"}) << c.wait;  // the group after the one used
        form.reset();
    }
}

TEST_F(ScannerTest, ALongDwellDoesNotOverflowTheBar) {
    StartWithKeys("Wait=2000000000\r\n");
    Ticks("01010");
    EXPECT_EQ(Bar(), 99);
}

TEST_F(ScannerTest, AFiringPressRestartsTheDwellWithoutMovingTheBar) {
    StartWithKeys();
    Ticks("010100");  // B chosen, then 80, 60
    ASSERT_EQ(Bar(), 60);
    Tick(1);
    EXPECT_EQ(Bar(), 60);
    EXPECT_EQ(form->scan.scanner.DwellCount, 5);
    Tick(0);
    EXPECT_EQ(Bar(), 80);
}

TEST_F(ScannerTest, AHeldSwitchCountsOnce) {
    StartWithKeys();
    Ticks("0111");  // enter group 2 on the first down tick; held ticks step its labels
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanItems);
    EXPECT_EQ(Highlighted(), Names{"C"});
    Ticks("01");  // A again, chosen
    Ticks("0111");  // 80, then fire once; the held ticks count the dwell down
    EXPECT_EQ(Typed(), (Names{"keydown 0x41", "keyup 0x41"}));
    EXPECT_EQ(Bar(), 60);
}

TEST_F(ScannerTest, DownUpDownIsTwoPresses) {
    StartWithKeys();
    Ticks("0101");
    EXPECT_EQ(form->scan.scanner.ScanMode, ItemSelected);
    EXPECT_EQ(Highlighted(), Names{"B"});
}

TEST_F(ScannerTest, ASilentJoystickFreezesEverythingUntilItAnswers) {
    StartWithKeys();
    Ticks("01010");  // B chosen, bar 80
    ASSERT_EQ(Bar(), 80);
    Ticks("---");
    EXPECT_EQ(Cp932ToUtf8(form->JoystickLabel->Caption()), "ジョイスティック未接続");
    EXPECT_EQ(form->JoystickLabel->GetColor(), 0xFFFFFFu);
    EXPECT_EQ(Bar(), 80);
    EXPECT_EQ(form->scan.scanner.DwellCount, 4);
    Tick(0);
    EXPECT_EQ(Cp932ToUtf8(form->JoystickLabel->Caption()), "ジョイスティック接続");
    EXPECT_EQ(form->JoystickLabel->GetColor(), 0x00FFFFu);
    EXPECT_EQ(Bar(), 60);
    // Down while silent, then answering with the button down: a press.
    Ticks("-1");
    EXPECT_EQ(Typed(), (Names{"keydown 0x42", "keyup 0x42"}));
}

TEST_F(ScannerTest, TheKeyTouchBeepSoundsBeforeTheKeys) {
    StartWithKeys("TouchOn=1\r\nFrequency=440\r\nDuration=30\r\n");
    Ticks("0101");
    EXPECT_EQ(Typed(), (Names{}));  // entering and choosing never beep
    Ticks("01");
    EXPECT_EQ(Typed(), (Names{"beep 440 30", "keydown 0x42", "keyup 0x42"}));
}

TEST_F(ScannerTest, ASingleGroupStaysHighlighted) {
    WriteSheet("one.ini", "one", {"A,4,0,0,9,9,0,1,65"});
    WriteSettings({"one.ini"});
    Start();
    for (int i = 0; i < 3; ++i) {
        Tick(0);
        EXPECT_EQ(Highlighted(), Names{"A"});
    }
    Ticks("100");
    EXPECT_EQ(Highlighted(), Names{"A"});
}

TEST_F(ScannerTest, WithoutASheetTheTickOnlyShowsTheJoystick) {
    WriteSettings({});
    Start();
    Ticks("0101010");
    EXPECT_EQ(form->scan.scanner.ScanMode, ScanGroups);
    EXPECT_EQ(Bar(), 0);
    EXPECT_EQ(Cp932ToUtf8(form->JoystickLabel->Caption()), "ジョイスティック接続");
}

TEST_F(ScannerTest, AnIndexBeyondItsGroupIsTakenAsTheFirstLabel) {
    StartWithKeys();
    Ticks("01001");  // label C of group 2 chosen (index 2)
    const auto group = std::distance(Active()->GroupMap.begin(), Active()->GroupMap.find(3));  // a group of one label
    form->ScanCursorOf(*Active())->CurrentGroup = static_cast<std::int32_t>(group);
    Ticks("01");
    EXPECT_EQ(Typed(), (Names{"keydown 0x33", "keyup 0x33"}));
    EXPECT_EQ(form->ScanCursorOf(*Active())->ItemIndex, 0);
}

}  // namespace
}  // namespace scankeys
