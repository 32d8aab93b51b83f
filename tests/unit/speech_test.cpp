// Spoken scanning, on the real program headless: what the panel says on each
// move of the highlight, as the recording services hear it.
#include <gtest/gtest.h>

#include <algorithm>

#include "program_fixture.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

class SpeechTest : public testing::ProgramFixture {
protected:
    // Groups 1 ("1"), 2 ("A" to "D") and 3 ("3"); A has a spoken text and
    // group 3 a name. Each label types its caption.
    void StartWith(const std::string& global, const std::string& speech = "[speech]\r\nlabel1=エー\r\ngroup3=さん\r\n") {
        WriteSheet("k.ini", "k",
                   {"1,1,0,0,9,9,0,1,0x31", "A,2,0,0,9,9,0,1,0x41", "B,2,0,0,9,9,0,1,0x42", "C,2,0,0,9,9,0,1,0x43",
                    "D,2,0,0,9,9,0,1,0x44", "3,3,0,0,9,9,0,1,0x33"});
        dir.Write("k.ini", dir.Read("k.ini") + Utf8ToCp932(speech));
        WriteSettings({"k.ini"}, global);
        Start();
        services.Clear();
    }
    // One character a tick (0 nothing, 1 the first switch, 2 the second);
    // for each tick what was said ("." nothing) and "!" for keys sent.
    std::string Trace(const std::string& pattern) {
        std::string trace;
        for (char c : pattern) {
            services.joystickResult = 0;
            services.joystick.buttons = static_cast<std::uint32_t>(c - '0');
            backend.AdvanceTo(*backend.NextDue(*form->Timer1));
            trace += (trace.empty() ? "" : " | ") + Said();
        }
        return trace;
    }
    long VoicesMade() const {
        const auto all = services.All();
        return std::count_if(all.begin(), all.end(), [](const std::string& call) { return call.rfind("speech ", 0) == 0; });
    }
    std::string Said() {
        std::string said;
        bool typed = false;
        for (const std::string& action : services.Actions()) {
            if (action.rfind("speak ", 0) == 0) said += (said.empty() ? "" : "+") + Cp932ToUtf8(action.substr(6));
            typed = typed || action.rfind("keydown ", 0) == 0;
        }
        services.Clear();
        return (said.empty() ? "." : said) + (typed ? "!" : "");
    }
};

TEST_F(SpeechTest, WhatIsSaidOnEachMoveOfTheHighlight) {
    const std::string on = "Speech=1\r\n";
    const struct {
        const char* what;
        std::string settings, pattern, said;
    } cases[] = {
        // A group without a name: its first three captions; with one: the
        // name. A label without a spoken text: its caption; with one: that.
        {"groups, entering, label steps, the choice, firing", on, "0100101",
         "A B C | エー | B | C | C | . | .!"},
        {"a group of one label, a named group", on, "001", "A B C | さん | 3"},
        {"the choice says the spoken text again", on + "FirstWait=1\r\n", "000101", "1 | . | A B C | エー | . | エー"},
        {"the time-out says the group after the one used", on + "Wait=2\r\n", "0101000",
         "A B C | エー | B | B | . | さん | 1"},
        {"firing without repeats returns to the groups and says so", on + "RepeatFire=0\r\n", "010101",
         "A B C | エー | B | B | . | さん!"},
        {"rest ticks say nothing", on + "FirstWait=2\r\n", "000010000", "1 | . | . | A B C | エー | . | . | B | C"},
        {"leaving a group after its rounds", on + "ScanLoops=1\r\n", "0100000",
         "A B C | エー | B | C | D | さん | 1"},
        {"step scanning: the first switch steps, the second enters and chooses",
         on + "ScanMethod=1\r\nSwitch2Button=2\r\n", "1021202", "A B C | . | エー | B | B | . | .!"},
        {"step scanning: a step in ItemSelected ends the dwell", on + "ScanMethod=1\r\nSwitch2Button=2\r\n",
         "2021", "1 | . | 1 | A B C"},
        {"hold-to-scan: each held tick steps, the release enters", on + "ScanMethod=2\r\n", "01110",
         ". | . | A B C | さん | 3"},
        {"speech off says nothing", "", "0100101", ". | . | . | . | . | . | .!"},
        {"Speech=0 says nothing", "Speech=0\r\n", "0101", ". | . | . | ."},
        {"Speech out of range is off", "Speech=2\r\n", "0101", ". | . | . | ."},
    };
    for (const auto& c : cases) {
        StartWith(c.settings);
        EXPECT_EQ(Trace(c.pattern), c.said) << c.what;
        form.reset();
    }
}

TEST_F(SpeechTest, APageCommandSaysTheNewSheetsGroup) {
    WriteSheet("a.ini", "a", {"next,1,0,0,9,9,0,2,194", "x,2,0,0,9,9,0,1,0x58"});
    WriteSheet("b.ini", "b", {"b1,1,0,0,9,9,0,1,0x31", "b2,2,0,0,9,9,0,1,0x32"});
    dir.Write("b.ini", dir.Read("b.ini") + Utf8ToCp932("[speech]\r\ngroup2=ビーの二\r\n"));
    WriteSettings({"a.ini", "b.ini"}, "Speech=1\r\n");
    Start();
    services.Clear();
    // Enter group 1 (its one label is said again on the idle tick), choose
    // "next", fire it: sheet b returns to its groups on the group after its
    // first.
    EXPECT_EQ(Trace("10101"), "next | next | next | . | ビーの二");
    EXPECT_EQ(Active()->Name(), "Sheetb");
}

TEST_F(SpeechTest, TheVoiceIsAskedForAsTheSettingsSay) {
    const struct {
        std::string settings;
        Names calls;  // the first actions of the start
    } cases[] = {
        {"Speech=1\r\n", {"speech 0 100 "}},
        {"Speech=1\r\nSpeechRate=-10\r\nSpeechVolume=0\r\nSpeechVoice=Haruka\r\n", {"speech -10 0 Haruka"}},
        {"Speech=1\r\nSpeechRate=10\r\nSpeechVolume=40\r\nSpeechVoice=\"Microsoft Ayumi\"\r\n",
         {"speech 10 40 Microsoft Ayumi"}},
        {"Speech=1\r\nSpeechRate=11\r\nSpeechVolume=101\r\n", {"speech 0 100 "}},
        {"Speech=1\r\nSpeechRate=-11\r\nSpeechVolume=-1\r\n", {"speech 0 100 "}},
        {"SpeechRate=5\r\nSpeechVoice=Haruka\r\n", {}},  // without Speech no voice is made
    };
    for (const auto& c : cases) {
        services.Clear();
        WriteSheet("k.ini", "k", {"1,1,0,0,9,9,0,1,0x31"});
        WriteSettings({"k.ini"}, c.settings);
        Start();
        Names speech;
        for (const std::string& action : services.Actions())
            if (action.rfind("speech", 0) == 0) speech.push_back(action);
        EXPECT_EQ(speech, c.calls) << c.settings;
        EXPECT_EQ(form->Caption(), "scankeys ver.1.0") << c.settings;
        form.reset();
    }
    WriteSettings({"k.ini"}, "Speech=1\r\nSpeechRate=11\r\nSpeechVolume=abc\r\n");
    Start();
    ASSERT_EQ(form->SettingNotes.size(), 2u);
    EXPECT_EQ(form->SettingNotes[0].key, "SpeechRate");
    EXPECT_EQ(form->SettingNotes[0].why, SettingNote::kOutOfRange);
    EXPECT_EQ(form->SettingNotes[0].min, -10);
    EXPECT_EQ(form->SettingNotes[1].key, "SpeechVolume");
    EXPECT_EQ(form->SettingNotes[1].why, SettingNote::kNotANumber);
}

TEST_F(SpeechTest, WithoutAVoiceThePanelScansSilentlyAndItsCaptionSaysSo) {
    int dialogs = 0;
    backend.onOpenDialog = [&](ui::OpenDialog&) -> std::optional<std::string> {
        ++dialogs;
        return std::nullopt;
    };
    for (const SpeechStart::Result refused : {SpeechStart::kNoSpeechApi, SpeechStart::kNoVoice,
                                              SpeechStart::kVoiceMissing, SpeechStart::kVoiceRefused}) {
        services.speechStart = {refused, "", "a reason"};
        StartWith("Speech=1\r\nSpeechVoice=Nobody\r\n");
        EXPECT_EQ(Cp932ToUtf8(form->Caption()), "scankeys ver.1.0 (音声なし)") << refused;
        // Scanning and firing go on as without speech; nothing is said, and
        // no box is shown.
        EXPECT_EQ(Trace("0101001"), ". | . | . | . | . | . | .!") << refused;
        EXPECT_TRUE(Errors().empty()) << refused;
        EXPECT_EQ(dialogs, 0) << refused;
        form.reset();
    }
}

// A say label speaks its text when fired, with the voice made at start for
// it also with Speech=0; scanning stays silent without Speech. Without a
// voice it says nothing and the caption says why.
TEST_F(SpeechTest, SayLabelsSpeakTheirTextAlsoWithoutSpokenScanning) {
    const struct {
        const char* what;
        std::string settings;
        SpeechStart::Result voice;
        std::vector<std::string> fired;  // what the firing tick did, as the fake records it
        std::string caption;
    } cases[] = {
        {"Speech off", "", SpeechStart::kVoiceMade, {"say おはよう、はい"}, "scankeys ver.1.0"},
        {"Speech on", "Speech=1\r\n", SpeechStart::kVoiceMade, {"say おはよう、はい"}, "scankeys ver.1.0"},
        {"no voice", "", SpeechStart::kNoVoice, {}, "scankeys ver.1.0 (音声なし)"},
    };
    for (const auto& c : cases) {
        services.speechStart = {c.voice, "", "a reason"};
        WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41", "say,2,0,0,9,9,0,2,213,\"おはよう、はい\""});
        WriteSettings({"k.ini"}, c.settings);
        Start();
        EXPECT_EQ(VoicesMade(), 1) << c.what;
        EXPECT_EQ(Cp932ToUtf8(form->Caption()), c.caption) << c.what;
        services.Clear();
        for (const char press : std::string("01010")) {
            services.joystickResult = 0;
            services.joystick.buttons = static_cast<std::uint32_t>(press - '0');
            backend.AdvanceTo(*backend.NextDue(*form->Timer1));
        }
        services.Clear();  // the entering and the choosing
        services.joystick.buttons = 1;
        backend.AdvanceTo(*backend.NextDue(*form->Timer1));
        std::vector<std::string> fired;
        for (const std::string& action : services.Actions()) fired.push_back(Cp932ToUtf8(action));
        EXPECT_EQ(fired, c.fired) << c.what;
        form.reset();
    }
    // A panel whose sheets say nothing makes no voice without Speech.
    WriteSheet("k.ini", "k", {"A,1,0,0,9,9,0,1,0x41"});
    WriteSettings({"k.ini"}, "");
    Start();
    EXPECT_EQ(VoicesMade(), 0);
}

}  // namespace
}  // namespace scankeys
