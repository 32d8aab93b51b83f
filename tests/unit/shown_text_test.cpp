// What a say label (213) or 214 says, shown in a strip above the sheets on
// the real program headless: with a voice or without, for ShowSeconds.
#include <gtest/gtest.h>

#include "labels/ulabel.h"
#include "program_fixture.h"

namespace scankeys {
namespace {

class ShownTextTest : public testing::ProgramFixture {
protected:
    void Fire(int group) { form->Fire(*Active()->GroupMap.at(group).at(0)); }
    std::string Shown() const { return Cp932ToUtf8(form->ShownLabel->Caption()); }
};

TEST_F(ShownTextTest, ASayLabelsTextIsShownForShowSecondsWithOrWithoutAVoice) {
    for (const SpeechStart::Result voice : {SpeechStart::kVoiceMade, SpeechStart::kNoVoice}) {
        services.speechStart = {voice, "", "a reason"};
        WriteSheet("k.ini", "k", {"say,1,0,0,99,30,0,2,213,\"おはよう\""});
        WriteSettings({"k.ini"}, "Height=300\r\nShowSeconds=3\r\n");
        Start();
        ASSERT_NE(form->ShownPanel, nullptr) << voice;
        // The window grows by the strip, which lies between the status
        // panel and the sheets, and the sheets keep their room.
        EXPECT_EQ(form->Height(), 344) << voice;
        EXPECT_EQ(form->ShownPanel->Top(), form->Panel1->Bounds().Bottom()) << voice;
        EXPECT_EQ(form->PageControl1->Top(), form->ShownPanel->Bounds().Bottom()) << voice;
        const ui::Rect sheets = form->PageControl1->Bounds();
        EXPECT_FALSE(form->ShownLabel->Visible()) << voice;

        const std::int64_t firedAt = backend.Now();
        Fire(1);
        EXPECT_TRUE(form->ShownLabel->Visible()) << voice;
        EXPECT_EQ(Shown(), "おはよう") << voice;
        EXPECT_EQ(Cp932ToUtf8(form->ShownText()), "おはよう") << voice;
        backend.AdvanceTo(firedAt + 2999);
        EXPECT_TRUE(form->ShownLabel->Visible()) << voice;
        backend.AdvanceTo(firedAt + 3000);
        EXPECT_FALSE(form->ShownLabel->Visible()) << voice;
        EXPECT_EQ(form->ShownText(), "") << voice;
        EXPECT_EQ(form->PageControl1->Bounds(), sheets) << voice;
        form->Close();
        EXPECT_NE(dir.Read("scankeys.ini").find("\r\nHeight=300\r\n"), std::string::npos) << voice;
        NewApplication();  // the closed one ticks no more
    }
}

// A long text takes a smaller font, two lines from 12 points, and beyond
// the window's own 9 points it is cut.
TEST_F(ShownTextTest, TheTextIsLargeAndALongOneShrinksThenIsCut) {
    std::string kana30, kana100;
    for (int i = 0; i < 30; ++i) kana30 += "あ";
    for (int i = 0; i < 100; ++i) kana100 += "い";
    std::string cut;
    for (int i = 0; i < 81; ++i) cut += "い";
    const struct {
        std::string said, shown;
        int points;
    } cases[] = {
        {"おはよう", "おはよう", 16},
        {"A&B", "A&&B", 16},  // drawn as said
        {kana30, kana30, 12},
        {kana100, cut + "…", 9},
    };
    WriteSheet("k.ini", "k", {"say,1,0,0,99,30,0,2,213,x"});
    WriteSettings({"k.ini"});
    Start();
    for (const auto& c : cases) {
        form->SayText(Utf8ToCp932(c.said));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(form->ShownLabel->GetFont().size, c.points) << c.said;
        EXPECT_EQ(Cp932ToUtf8(form->ShownText()), c.said);
    }
}

TEST_F(ShownTextTest, TheMessageSaidIsShownAndShowSecondsZeroShowsNothing) {
    WriteSheet("k.ini", "k", {"a,1,0,0,99,30,0,1,0x41", "say,2,0,0,99,30,0,2,214"});
    WriteSettings({"k.ini"});
    Start();
    Fire(2);  // nothing written yet: nothing to show
    EXPECT_FALSE(form->ShownLabel->Visible());
    EXPECT_EQ(form->ShownCount(), 0);
    Fire(1);
    Fire(2);
    EXPECT_EQ(Shown(), "a");
    EXPECT_EQ(form->ShownCount(), 1);
    form.reset();

    WriteSettings({"k.ini"}, "Height=300\r\nShowSeconds=0\r\n");
    Start();
    EXPECT_EQ(form->ShownPanel, nullptr);
    EXPECT_EQ(form->Height(), 320);  // the message's line alone
    Fire(1);
    Fire(2);
    EXPECT_EQ(form->ShownCount(), 0);
}

}  // namespace
}  // namespace scankeys
