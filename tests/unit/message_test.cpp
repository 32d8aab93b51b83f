// The message's line on the real program headless: made once a sheet says
// or clears the message, with the window grown by it and its height written
// back without it.
#include <gtest/gtest.h>

#include "labels/ulabel.h"
#include "program_fixture.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

class MessageLineTest : public testing::ProgramFixture {
protected:
    std::string Shown() const { return Cp932ToUtf8(form->MessageLabel->Caption()); }
};

TEST_F(MessageLineTest, OnlyASheetThatUsesTheMessageMakesItsLine) {
    WriteSheet("k.ini", "k", {"a,1,0,0,9,9,0,1,0x41"});
    WriteSettings({"k.ini"});
    Start();
    EXPECT_EQ(form->MessageLabel, nullptr);
    EXPECT_EQ(form->Panel1->Height(), 24);
    EXPECT_EQ(form->Height(), 325);
    EXPECT_FALSE(form->MessageInUse());
}

TEST_F(MessageLineTest, TheLineGrowsTheWindowAndTheCloseWritesTheHeightWithoutIt) {
    for (const std::string code : {"214", "215"}) {
        WriteSheet("k.ini", "k", {"m,1,0,0,9,9,0,2," + code});
        WriteSettings({"k.ini"}, "Height=300\r\nShowSeconds=0\r\n");  // the message's line alone
        Start();
        ASSERT_NE(form->MessageLabel, nullptr) << code;
        EXPECT_EQ(form->Panel1->Height(), 44) << code;
        EXPECT_EQ(form->Height(), 320) << code;
        EXPECT_EQ(Shown(), "") << code;
        form->Close();
        EXPECT_NE(dir.Read("scankeys.ini").find("\r\nHeight=300\r\n"), std::string::npos) << dir.Read("scankeys.ini");
        form.reset();
    }
}

TEST_F(MessageLineTest, ShowsTheLastFortyCharacters) {
    WriteSheet("k.ini", "k", {"t,1,0,0,9,9,0,2,212,\"0123456789 abcdefghij,klmnopqrstuvwxyzABCDE\"", "m,2,0,0,9,9,0,2,215"});
    WriteSettings({"k.ini"}, "FireOnChoose=1\r\nRepeatFire=0\r\n");
    Start();
    for (const int press : {1, 0, 1}) Tick(press);  // enter the first group, choose and fire its label
    EXPECT_EQ(Shown(), "3456789 abcdefghij,klmnopqrstuvwxyzABCDE");  // 43 less 3
    EXPECT_EQ(EncodeUtf8(form->MessageText()), "0123456789 abcdefghij,klmnopqrstuvwxyzABCDE");
}

// With Ctrl or Alt held, keys are shortcuts (Ctrl+A selects all): they
// write nothing into the message. Shift writes capitals.
TEST_F(MessageLineTest, KeysUnderACtrlOrAltLockWriteNothing) {
    WriteSheet("k.ini", "k",
               {"a,1,0,0,9,9,0,1,0x41", "shift,2,0,0,9,9,0,2,201", "ctrl,3,0,0,9,9,0,2,202", "alt,4,0,0,9,9,0,2,203",
                "m,5,0,0,9,9,0,2,214"});
    WriteSettings({"k.ini"});
    Start();
    ULabel& key = *Active()->GroupMap.at(1).at(0);
    for (const int lock : {3, 4}) {
        ULabel& label = *Active()->GroupMap.at(lock).at(0);
        form->Fire(label);  // on
        form->Fire(key);
        form->Fire(label);  // off
    }
    EXPECT_EQ(EncodeUtf8(form->MessageText()), "");
    form->Fire(*Active()->GroupMap.at(2).at(0));
    form->Fire(key);
    EXPECT_EQ(EncodeUtf8(form->MessageText()), "A");
}

}  // namespace
}  // namespace scankeys
