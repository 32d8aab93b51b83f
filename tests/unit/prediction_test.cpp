// The prediction labels on the real program headless: the word followed from
// the panel's own firings, the captions, firing a prediction, learning, and
// the user's word file at close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/messages.h"

#include "labels/ulabel.h"
#include "program_fixture.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

class PredictionTest : public testing::ProgramFixture {
protected:
    // Every label a group of its own; a label fires on the press that
    // chooses it, and the scan starts again from the first group.
    void Start(const std::vector<std::string>& records, const std::string& def = "", const std::string& global = "") {
        WriteSheet("p.ini", "p", records, def);
        WriteSettings({"p.ini"}, "FireOnChoose=1\r\nRepeatFire=0\r\nResumeAt=1\r\n" + global);
        ProgramFixture::Start();
    }
    // Fires the label of group `group` (from 1) through the scanner.
    void FireGroup(int group) {
        const int groups = static_cast<int>(Active()->GroupMap.size());
        Ticks(std::string(static_cast<std::size_t>((group - highlighted_ + groups) % groups), '0') + "1010");
        // The scan went on at the first group, and the last tick moved on from it.
        highlighted_ = 2;
    }
    std::string Caption(int group) const { return Cp932ToUtf8(Active()->GroupMap.at(group).at(0)->Caption()); }
    std::string Typed() const {
        std::string typed;
        for (const std::string& a : services.Actions()) typed += a + ";";
        return typed;
    }

private:
    int highlighted_ = 1;
};

constexpr const char* kEnglish = "scankeys-dictionary 1 en\nthe\t100\nthey\t50\nthis\t70\n";
const std::vector<std::string> kLetters = {"t,1,0,0,99,30,0,1,0x54", "h,2,0,0,99,30,0,1,0x48",
                                           "p1,3,0,0,99,30,0,2,216,1", "p2,4,0,0,99,30,0,2,216,2"};

TEST_F(PredictionTest, ASheetWithoutPredictionLabelsLoadsNothing) {
    dir.Write("dictionary-en.txt", kEnglish);
    dir.Write("user-words.txt", "damaged");
    Start({"t,1,0,0,99,30,0,1,0x54", "m,2,0,0,99,30,0,2,214"});
    EXPECT_FALSE(form->PredictionInUse());
    services.Clear();
    FireGroup(1);
    EXPECT_EQ(Typed(), "keydown 0x54;keyup 0x54;");
    const Names all = services.All();
    EXPECT_EQ(std::count(all.begin(), all.end(), "getforeground"), 0);  // no word is followed
    form->Close();
    EXPECT_EQ(dir.Read("user-words.txt"), "damaged");
}

TEST_F(PredictionTest, CaptionsFollowTheWordAndFiringTypesTheRest) {
    dir.Write("dictionary-en.txt", kEnglish);
    Start(kLetters);
    ASSERT_TRUE(form->PredictionInUse());
    EXPECT_EQ(Caption(3) + "|" + Caption(4), "the|this");  // nothing typed: the heaviest words
    FireGroup(2);
    EXPECT_EQ(Caption(3) + "|" + Caption(4), "|");  // no word begins with "h"
    services.Clear();
    FireGroup(3);  // a blank slot fires nothing
    EXPECT_EQ(Typed(), "");
    services.foreground = 0x77;  // another window: the word ends with the next firing
    FireGroup(1);
    FireGroup(2);
    EXPECT_EQ(Caption(3) + "|" + Caption(4), "the|this");
    EXPECT_EQ(form->PredictionCaptions(), (std::vector<std::u32string>{U"the", U"this"}));
    services.Clear();
    FireGroup(4);
    EXPECT_EQ(Typed(), "typetext is ;");
    EXPECT_EQ(Caption(3) + "|" + Caption(4), "this|the");  // nothing learned after "this": the user's word first
    FireGroup(1);  // the learned word comes first
    EXPECT_EQ(Caption(3) + "|" + Caption(4), "this|the");
    form->Close();
    EXPECT_NE(dir.Read("user-words.txt").find("\nw\t1\t1\tthis\n"), std::string::npos) << dir.Read("user-words.txt");
}

// A slot's word is drawn whole: its font shrinks, to at most a third
// smaller, and a word that does not fit even then is cut with "…". The
// word offered stays whole.
TEST_F(PredictionTest, ASlotsWordShrinksToFitThenIsCut) {
    dir.Write("dictionary-ja.txt",
              "scankeys-dictionary 1 ja\nすーぱーさんびゃくいち\t30\nあいうえおかきくけこさしすせそた\t20\nはい\t10\n");
    Start({"ime,1,0,0,99,30,0,1,0x19", "p1,2,0,0,77,30,12,2,216,1", "p2,3,0,0,77,30,12,2,216,2",
           "p3,4,0,0,77,30,12,2,216,3"},
          "Prediction=ja\r\n");
    const struct {
        int group;
        const char* shown;
        int points;
    } slots[] = {
        {2, "すーぱーさんびゃくいち", 9},
        {3, "あいうえおかきくけこさしす…", 8},
        {4, "はい", 12},
    };
    for (const auto& slot : slots) {
        const ULabel& label = *Active()->GroupMap.at(slot.group).at(0);
        EXPECT_EQ(Caption(slot.group), slot.shown);
        EXPECT_EQ(label.GetFont().size, slot.points) << slot.shown;
    }
    EXPECT_EQ(form->PredictionCaptions()[1], U"あいうえおかきくけこさしすせそた");
}

TEST_F(PredictionTest, ShiftLockCaseAndWordEnds) {
    dir.Write("dictionary-en.txt", kEnglish);
    Start({"t,1,0,0,99,30,0,1,0x54", "s,2,0,0,99,30,0,2,201", "sp,3,0,0,99,30,0,1,0x20", "p1,4,0,0,99,30,0,2,216,1"});
    FireGroup(2);  // Shift lock: the case of what follows
    FireGroup(1);
    EXPECT_EQ(Caption(4), "The");
    FireGroup(3);  // a space ends the word: nothing typed, the heaviest word as written
    EXPECT_EQ(Caption(4), "the");
    FireGroup(1);
    EXPECT_EQ(Caption(4), "The");
    FireGroup(2);  // the lock off: the word goes on
    EXPECT_EQ(Caption(4), "The");
    services.foreground = 0x77;  // another window: the word ends with the next firing
    FireGroup(2);
    EXPECT_EQ(Caption(4), "the");
}

TEST_F(PredictionTest, KanaGoIntoTheImeAsRomajiWithoutASpace) {
    dir.Write("dictionary-ja.txt", "scankeys-dictionary 1 ja\nかんじ\t10\nかんがえ\t5\n");
    Start({"ime,1,0,0,99,30,0,1,0x19", "k,2,0,0,99,30,0,1,0x4b", "a,3,0,0,99,30,0,1,0x41", "p1,4,0,0,99,30,0,2,216,1"},
          "Prediction=ja\r\n");
    // A sheet that predicts kana is written with the IME on: 半/全 turns it off and on again.
    FireGroup(1);
    FireGroup(2);
    EXPECT_EQ(Caption(4), "");  // a letter, not a kana
    FireGroup(1);
    FireGroup(2);
    EXPECT_EQ(Caption(4), "");  // "k" is no kana yet
    FireGroup(3);
    EXPECT_EQ(Caption(4), "かんじ");
    services.Clear();
    FireGroup(4);
    // ん as nn, じ as zi: the shortest spellings.
    EXPECT_EQ(Typed(), "keydown 0x4E;keyup 0x4E;keydown 0x4E;keyup 0x4E;keydown 0x5A;keyup 0x5A;keydown 0x49;keyup 0x49;");
    // The composition is learned when it ends, here with 半/全.
    FireGroup(1);
    form->Close();
    EXPECT_NE(dir.Read("user-words.txt").find("\tかんじ\n"), std::string::npos);
}

// The one IME state: off at the start, on with a sheet that says ImeOn=1,
// off again with one that says ImeOn=0. Letters on the English sheet after
// the kana sheet are letters, and get English words.
TEST_F(PredictionTest, TheImeFollowsTheSheetsThatSayHowItIs) {
    dir.Write("dictionary-en.txt", kEnglish);
    dir.Write("dictionary-ja.txt", "scankeys-dictionary 1 ja\nかんじ\t10\n");
    WriteSheet("ja.ini", "ja", {"k,1,0,0,99,30,0,1,0x4b", "next,2,0,0,99,30,0,2,194", "p1,3,0,0,99,30,0,2,216,1"},
               "Prediction=ja\r\nImeOn=1\r\n");
    WriteSheet("en.ini", "en", {"t,1,0,0,99,30,0,1,0x54", "back,2,0,0,99,30,0,2,195", "p1,3,0,0,99,30,0,2,216,1"},
               "ImeOn=0\r\n");
    WriteSettings({"ja.ini", "en.ini"}, "FireOnChoose=1\r\nRepeatFire=0\r\nResumeAt=1\r\n");
    ProgramFixture::Start();
    const auto fire = [this](int group) { form->Fire(*Active()->GroupMap.at(group).at(0)); };
    EXPECT_FALSE(form->firing.ime.IsOn());
    Ticks("0");  // the first look at the pages: the kana sheet turns it on
    EXPECT_TRUE(form->firing.ime.IsOn());
    fire(1);
    EXPECT_EQ(form->firing.ime.Pending(), "k");  // romaji, waiting for a vowel
    fire(2);  // to the English sheet: the IME goes off, k stays a letter
    EXPECT_FALSE(form->firing.ime.IsOn());
    fire(1);
    EXPECT_EQ(form->PredictionCaptions(), (std::vector<std::u32string>{U"the"}));
    fire(2);  // back: on again
    EXPECT_TRUE(form->firing.ime.IsOn());
}

// A page change leaves the window being written into as it was: the word
// goes on, as what the window has does.
TEST_F(PredictionTest, APageChangeDoesNotEndTheWord) {
    dir.Write("dictionary-en.txt", kEnglish);
    WriteSheet("a.ini", "a", {"t,1,0,0,99,30,0,1,0x54", "next,2,0,0,99,30,0,2,194"});
    WriteSheet("b.ini", "b", {"h,1,0,0,99,30,0,1,0x48", "p1,3,0,0,99,30,0,2,216,1"});
    WriteSettings({"a.ini", "b.ini"});
    ProgramFixture::Start();
    const auto fire = [this](int group) { form->Fire(*Active()->GroupMap.at(group).at(0)); };
    fire(1);
    fire(2);
    fire(1);
    EXPECT_EQ(EncodeUtf8(form->firing.words.Word()), "th");
    EXPECT_EQ(form->PredictionCaptions(), (std::vector<std::u32string>{U"the"}));
}

TEST_F(PredictionTest, LearnOffWritesNoWords) {
    dir.Write("dictionary-en.txt", kEnglish);
    Start(kLetters, "", "Learn=0\r\n");
    FireGroup(1);
    FireGroup(4);
    EXPECT_EQ(Typed(), "keydown 0x54;keyup 0x54;typetext his ;");
    form->Close();
    EXPECT_FALSE(std::filesystem::exists(dir.File("user-words.txt")));
}

// A measure that starts without learning goes on without it when a sheet
// with prediction labels loads later, as cost's replay needs.
TEST_F(PredictionTest, StartingWithoutLearningHoldsForSheetsLoadedLater) {
    dir.Write("dictionary-en.txt", kEnglish);
    WriteSheet("later.ini", "later", kLetters);
    Start({"t,1,0,0,99,30,0,1,0x54", "sp,2,0,0,99,30,0,1,0x20"});
    form->PredictFromNothing(false);
    form->LoadSheetFile(dir.File("later.ini"));
    ASSERT_TRUE(form->PredictionInUse());
    FireGroup(1);
    FireGroup(2);  // "t" and "h"
    form->Fire(*Active()->GroupMap.at(4).at(0));  // "this " from slot 2
    EXPECT_EQ(form->LearnedWords().Entries(), 0u);
}

TEST_F(PredictionTest, ADamagedWordFileIsReadAsFarAsSoundAndReplacedAtClose) {
    dir.Write("dictionary-en.txt", kEnglish);
    dir.Write("user-words.txt", "scankeys-user-words 1\nw\t3\t1\tthorn\nw\tbroken\n");
    Start(kLetters);
    FireGroup(1);
    EXPECT_EQ(Caption(3) + "|" + Caption(4), "thorn|the");
    FireGroup(2);
    FireGroup(3);
    form->Close();
    const std::string words = dir.Read("user-words.txt");
    EXPECT_NE(words.find("\tthorn\n"), std::string::npos) << words;
    EXPECT_EQ(words.find("broken"), std::string::npos) << words;
}

TEST_F(PredictionTest, ARefusedWordFileDoesNotStopTheCloseNonRoot) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores read-only bits; the test script runs this as another user";
    dir.Write("dictionary-en.txt", kEnglish);
    dir.Write("user-words.txt", "scankeys-user-words 1\n");
    std::filesystem::permissions(dir.File("user-words.txt"), std::filesystem::perms::owner_read);
    Start(kLetters);
    FireGroup(1);
    FireGroup(4);
    form->Close();
    EXPECT_TRUE(app.Terminated());
    EXPECT_NE(dir.Read("scankeys.ini").find("TouchOn=0"), std::string::npos);  // the settings were written
    EXPECT_EQ(Errors(), Names{Cp932ToUtf8(messages::CannotWrite(form->AppDir + "user-words.txt")) + "."});
    EXPECT_EQ(dir.Read("user-words.txt"), "scankeys-user-words 1\n");
}

}  // namespace
}  // namespace scankeys
