// The sheet tool and the start-up against files as careless or unlucky hands
// leave them: every command ends with a readable message and a status, never
// an abort, and says what the panel will do with them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "base/text.h"
#include "command_line.h"
#include "temp_dir.h"

namespace scankeys {
namespace {

using testing::TempDir;

// An application folder with one sheet of two groups, run through the
// tool's own command line.
class HostileFilesTest : public ::testing::Test {
protected:
    HostileFilesTest() {
        Write("k.ini", "[def]\r\nID=k\r\nlabel_num=2\r\n[labels]\r\nlabel0=A,1,0,0,99,30,0,1,0x41\r\n"
                       "label1=B,2,0,0,99,30,0,1,0x42\r\n");
        Write("text.txt", "ab");
    }
    void Write(const std::string& name, const std::string& bytes) { dir.Write(name, bytes); }
    void Settings(const std::string& global, const std::string& sheets = "DefFile0=k.ini\r\n") {
        Write("scankeys.ini", "[global]\r\n" + global + "[Sheet]\r\n" + sheets);
    }
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        for (auto& arg : args) {
            if (arg == "DIR") arg = dir.Path().string();
            if (arg.rfind("DIR/", 0) == 0) arg = dir.File(arg.substr(4));
        }
        return tool::RunCommand(args, out, err);
    }
    std::string File(const std::string& name) const { return dir.File(name); }
    TempDir dir;
    std::ostringstream out, err;
};

// Settings files the panel stops at while reading them: each command says so
// with the message the panel shows, and ends with a status, never an abort.
struct UnreadableSettings {
    const char* name;
    std::string bytes;
    const char* message;  // after the settings file's path
};

const UnreadableSettings kUnreadableSettings[] = {
    {"a_character_Shift_JIS_cannot_hold_in_a_comment", "[global]\r\n; caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nWait=3\r\n",
     " の 2 行目にシフトJISで表せない文字があります."},
    {"UTF_16_with_an_odd_last_byte", std::string("\xFF\xFE[\0g\0l\0o\0b\0a\0l\0]\0\r\0\n\0W\0=\0", 26) + "1",
     " の 2 行目にシフトJISで表せない文字があります."},
};

class UnreadableSettingsTest : public HostileFilesTest, public ::testing::WithParamInterface<UnreadableSettings> {};

TEST_P(UnreadableSettingsTest, EveryCommandStopsWithThePanelsMessage) {
    Write("scankeys.ini", GetParam().bytes);
    const std::string message = File("scankeys.ini") + GetParam().message;
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(out.str(), File("scankeys.ini") + ": error: " + message + "\n" + File("scankeys.ini") +
                             ": the panel stops there: no sheet is loaded and scanning does not start\n");
    EXPECT_EQ(Run({"show", "--json", "--app-dir", "DIR"}), 1);
    EXPECT_NE(out.str().find("\"error\":\"" + message + "\""), std::string::npos) << out.str();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"simulate", "--app-dir", "DIR", "--switch", "0101"},
          {"simulate", "--app-dir", "DIR", "--taps", "100-200", "--until", "3000"},
          {"cost", "--app-dir", "DIR", "--text", "DIR/text.txt"},
          {"optimize", "--app-dir", "DIR", "--text", "DIR/text.txt", "--sheet", "DIR/k.ini", "--out", "DIR/new.ini"}}) {
        EXPECT_EQ(Run(command), 4) << command[0];
        EXPECT_EQ(out.str(), "") << command[0];
        EXPECT_EQ(err.str(), "the panel stops at start-up: " + message + "\n") << command[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, UnreadableSettingsTest, ::testing::ValuesIn(kUnreadableSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// A record error in a start-up sheet: the panel leaves the sheet out, scans
// the others and shows the error, which the first press answers. simulate
// shows it; cost and optimize, which do not model the box, say so.
TEST_F(HostileFilesTest, ARecordErrorAtStartUpIsShownBySimulateAndNamedByCostAndOptimize) {
    Write("e.ini", "[def]\r\nID=e\r\nlabel_num=1\r\n[labels]\r\nlabel0=X,x,0,0,99,30,0,1,0x41\r\n");
    Settings("Sheets=2\r\n", "DefFile0=e.ini\r\nDefFile1=k.ini\r\n");
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "0101"}), 0);
    EXPECT_NE(out.str().find("\"events\":[\"error 'x' は整数ではありません.\"]"), std::string::npos) << out.str();
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"cost", "--app-dir", "DIR", "--text", "DIR/text.txt"},
          {"optimize", "--app-dir", "DIR", "--text", "DIR/text.txt", "--sheet", "DIR/k.ini", "--out", "DIR/new.ini"}}) {
        EXPECT_EQ(Run(command), 3) << command[0];
        EXPECT_EQ(err.str(),
                  "the panel starts with an error box, which the first press answers: 'x' は整数ではありません.\n")
            << command[0];
    }
}

// The model follows 16 pages; more start-up sheets are refused in words.
TEST_F(HostileFilesTest, CostRefusesMoreStartUpSheetsThanItFollows) {
    std::string sheets;
    for (int i = 0; i < 17; ++i) {
        const std::string name = "s" + std::to_string(i) + ".ini";
        Write(name, "[def]\r\nID=s" + std::to_string(i) + "\r\nlabel_num=1\r\n[labels]\r\nlabel0=A,1,0,0,99,30,0,1,0x41\r\n");
        sheets += "DefFile" + std::to_string(i) + "=" + name + "\r\n";
    }
    Settings("Sheets=17\r\n", sheets);
    EXPECT_EQ(Run({"cost", "--app-dir", "DIR", "--text", "DIR/text.txt"}), 3);
    EXPECT_EQ(err.str(), "cost follows at most 16 sheets; the panel starts with 17\n");
}

// optimize --out never replaces what the panel reads, nor any file unasked.
struct RefusedOut {
    const char* name;
    const char* out;
    const char* why;
};

const RefusedOut kRefusedOuts[] = {
    {"the_settings_file", "scankeys.ini", ": it is the settings file"},
    {"the_sheet_itself", "k.ini", ": the settings load it as a sheet"},
    {"another_start_up_sheet", "m.ini", ": the settings load it as a sheet"},
    {"a_sheet_a_label_loads", "n.ini", ": the settings load it as a sheet"},
    {"the_default_sheet", "109.ini", ": the settings load it as a sheet"},
    {"the_same_file_by_another_name", "sub/../m.ini", ": the settings load it as a sheet"},
    {"an_existing_file", "old.ini", " exists already: --force replaces it"},
};

class RefusedOutTest : public HostileFilesTest, public ::testing::WithParamInterface<RefusedOut> {};

TEST_P(RefusedOutTest, TheFileStaysAsItWas) {
    Write("m.ini", "[def]\r\nID=m\r\nlabel_num=1\r\n[labels]\r\nlabel0=load,1,0,0,99,30,0,2,198,n.ini\r\n");
    Write("n.ini", "[def]\r\nID=n\r\nlabel_num=1\r\n[labels]\r\nlabel0=C,1,0,0,99,30,0,1,0x43\r\n");
    Write("109.ini", "[def]\r\nID=d\r\nlabel_num=1\r\n[labels]\r\nlabel0=D,1,0,0,99,30,0,1,0x44\r\n");
    Write("old.ini", "old");
    std::filesystem::create_directory(dir.Path() / "sub");
    Settings("Sheets=3\r\n", "DefFile0=k.ini\r\nDefFile1=m.ini\r\n");
    const std::string target = File(GetParam().out), before = dir.Read(GetParam().out);
    EXPECT_EQ(Run({"optimize", "--app-dir", "DIR", "--text", "DIR/text.txt", "--sheet", "DIR/k.ini", "--out", target}), 2);
    EXPECT_EQ(err.str(), "refusing to write " + target + GetParam().why + "\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(dir.Read(GetParam().out), before);
    if (std::string(GetParam().name) == "an_existing_file") {
        EXPECT_EQ(Run({"optimize", "--app-dir", "DIR", "--text", "DIR/text.txt", "--sheet", "DIR/k.ini", "--out", target,
                       "--force"}),
                  0)
            << err.str();
        EXPECT_NE(dir.Read("old.ini"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Optimize, RefusedOutTest, ::testing::ValuesIn(kRefusedOuts),
                         [](const auto& info) { return std::string(info.param.name); });

// What check says of a start-up entry that names no file the panel can read:
// the panel shows the failure sheet, whose one label sends Alt.
struct UnreadSheet {
    const char* name;
    const char* defFile;
    const char* why;
};

const UnreadSheet kUnreadSheets[] = {
    {"no_such_file", "missing.ini", "no such file"},
    {"nothing_after_the_equals_sign", "", "a folder"},
    {"a_folder", "sub", "a folder"},
    {"a_pipe", "fifo", "a device or a pipe, not a file"},
    {"a_device", "../../../../../../../../dev/zero", "a device or a pipe, not a file"},
    {"a_file_over_16_MB", "big.ini", "larger than 16 MB"},
};

class UnreadSheetTest : public HostileFilesTest, public ::testing::WithParamInterface<UnreadSheet> {};

TEST_P(UnreadSheetTest, CheckSaysThePanelShowsTheFailureSheet) {
    std::filesystem::create_directory(dir.Path() / "sub");
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    std::filesystem::resize_file((Write("big.ini", "[def]\r\nID=big\r\n"), dir.Path() / "big.ini"), (16u << 20) + 1);
    Settings("", std::string("DefFile0=") + GetParam().defFile + "\r\n");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(out.str(), File("scankeys.ini") + ": read as written\n" + File(GetParam().defFile) + ": not read (" +
                             GetParam().why + "): the panel shows the sheet \"未定義\" with the one label "
                                              "\"読み込み失敗\", which sends Alt\n");
}

INSTANTIATE_TEST_SUITE_P(StartUp, UnreadSheetTest, ::testing::ValuesIn(kUnreadSheets),
                         [](const auto& info) { return std::string(info.param.name); });

// A label_num above the records gives failure labels; check names them.
TEST_F(HostileFilesTest, CheckNamesTheFailureLabelsOfMissingRecords) {
    Write("k.ini", "[def]\r\nID=k\r\nlabel_num=4\r\n[labels]\r\nlabel0=A,1,0,0,99,30,0,1,0x41\r\n"
                   "label2=B,2,0,0,99,30,0,1,0x42\r\n");
    Settings("");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(out.str(), File("scankeys.ini") + ": read as written\n" + File("k.ini") +
                             ": loaded \"未定義\" (Sheetk), 4 label(s) in 3 group(s)\n" + File("k.ini") +
                             ": label_num 4 but no record label1, label3: the panel shows the label \"読み込み失敗\" "
                             "for each, which sends Alt\n");
}

// A record error at start-up ends the panel's loading and its start.
TEST_F(HostileFilesTest, CheckSaysThePanelLeavesABrokenStartUpSheetOut) {
    Write("e.ini", "[def]\r\nID=e\r\nlabel_num=1\r\n[labels]\r\nlabel0=X,x,0,0,99,30,0,1,0x41\r\n");
    Settings("Sheets=2\r\n", "DefFile0=e.ini\r\nDefFile1=k.ini\r\n");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(out.str(), File("scankeys.ini") + ": read as written\n" + File("e.ini") +
                             ": error: 'x' は整数ではありません. (record label0)\n" + File("e.ini") +
                             ": the panel leaves this sheet out and shows the error once it scans; the first press "
                             "answers it\n" +
                             File("k.ini") + ": loaded \"未定義\" (Sheetk), 2 label(s) in 2 group(s)\n");
}

// Values longer than the panel reads are cut; check names each.
TEST_F(HostileFilesTest, CheckNamesEveryValueThePanelCuts) {
    const std::string tail = ",1,0,0,99,30,0,1,0x41";
    const std::string record = std::string(2048 - tail.size(), 'A') + tail;
    ASSERT_EQ(record.size(), 2048u);
    Write("k.ini", "[def]\r\nID=k\r\nlabel_num=2\r\n[Labels]\r\nlabel0=" + record + "\r\nLabel1=" +
                       record.substr(1) + "\r\n");
    Settings("SpeechVoice=" + std::string(3000, 'v') + "\r\n");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(out.str(), File("scankeys.ini") + ": [global] SpeechVoice is longer than 2047 bytes: the panel reads "
                                                "only its first 2047\n" +
                             File("k.ini") + ": loaded \"未定義\" (Sheetk), 2 label(s) in 1 group(s)\n" + File("k.ini") +
                             ": [Labels] label0 is longer than 2047 bytes: the panel reads only its first 2047\n" +
                             File("k.ini") + ": label0 \"" + std::string(20, 'A') +
                             "…\" does not fit its 99x30 box at 14 points: the panel cuts it off\n" + File("k.ini") +
                             ": label1 \"" + std::string(20, 'A') +
                             "…\" does not fit its 99x30 box at 14 points: the panel cuts it off\n");
}

// Settings the panel takes as written but that leave it unable to work, and
// settings it reads otherwise than written.
struct NamedSetting {
    const char* name;
    const char* global;
    const char* said;  // after the settings file's path and ": "; "" when read as written
};

const NamedSetting kNamedSettings[] = {
    {"a_key_code_beyond_a_byte", "SwitchKey=288\r\nSwitch2Key=32\r\n",
     "SwitchKey=288 read as 0: out of range 0-255"},
    {"a_timer_with_a_unit", "Timer=500ms\r\n", "Timer=500ms read as 1000: not a number"},
    {"a_timer_of_zero", "Timer=0\r\n",
     "Timer=0: the timer never ticks: the highlight never moves and the switch does nothing"},
    {"a_negative_timer", "Timer=-5\r\n",
     "Timer=-5: the timer never ticks: the highlight never moves and the switch does nothing"},
    {"a_press_held_for_weeks", "LatchPress=1\r\nAcceptTime=2147483647\r\n",
     "AcceptTime=2147483647: with LatchPress or PressAtOnce a press counts only once the switch has been held "
     "2147483647 ms: longer than 10 s, so practically no press ever counts"},
    {"an_accept_time_without_latching", "LatchPress=0\r\nAcceptTime=2147483647\r\n", ""},
    {"repeats_ignored_beyond_the_dwell", "IgnoreRepeat=10000\r\n",
     "IgnoreRepeat=10000: a press within 10000 ms of the last one does not count, and a chosen label's dwell ends "
     "after 5000 ms (Wait 5 x Timer 1000): no label can ever fire"},
    {"repeats_ignored_as_long_as_the_dwell", "IgnoreRepeat=5000\r\n", ""},
    {"repeats_ignored_when_choosing_fires", "IgnoreRepeat=10000\r\nFireOnChoose=1\r\n", ""},
};

class NamedSettingTest : public HostileFilesTest, public ::testing::WithParamInterface<NamedSetting> {};

TEST_P(NamedSettingTest, CheckNamesItAndFails) {
    Settings(GetParam().global);
    const std::string said = GetParam().said;
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), said.empty() ? 0 : 1);
    EXPECT_EQ(out.str(), File("scankeys.ini") + ": " + (said.empty() ? "read as written" : said) + "\n" + File("k.ini") +
                             ": loaded \"未定義\" (Sheetk), 2 label(s) in 2 group(s)\n");
}

INSTANTIATE_TEST_SUITE_P(Settings, NamedSettingTest, ::testing::ValuesIn(kNamedSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// However many start-up sheets the settings ask for, the keys that are
// missing after the last one only load the default file again, which is
// refused: loading stops there, with one word of it.
class StartUpSheetCountTest : public HostileFilesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartUpSheetCountTest, LoadingStopsWhereOnlyRefusalsWouldFollow) {
    Settings(std::string("Sheets=") + GetParam() + "\r\n");
    EXPECT_EQ(Run({"check", "--app-dir", "DIR"}), 1);
    EXPECT_EQ(out.str(), File("scankeys.ini") + ": DefFile2 and every key after it are missing: each would load "
                                                "109.ini again, which is refused as the same sheet; the panel stops "
                                                "loading start-up sheets there\n" +
                             File("k.ini") + ": loaded \"未定義\" (Sheetk), 2 label(s) in 2 group(s)\n" +
                             File("109.ini") + ": not read (no such file): the panel shows the sheet \"未定義\" with "
                                               "the one label \"読み込み失敗\", which sends Alt\n");
    // The panel itself: the two sheets, and it scans.
    EXPECT_EQ(Run({"simulate", "--app-dir", "DIR", "--switch", "0"}), 0) << err.str();
    EXPECT_NE(out.str().find("\"page\":0"), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(StartUp, StartUpSheetCountTest, ::testing::Values("3", "100000", "2147483647"));

// optimize says how its search goes, and stops when asked to with the best
// arrangement it found: never a worse sheet than the one it was given.
TEST_F(HostileFilesTest, OptimizeSaysHowItGoesAndStopsWhenAsked) {
    std::string sheet = "[def]\r\nID=k\r\nlabel_num=60\r\n[labels]\r\n";
    for (int i = 0; i < 60; ++i)
        sheet += "label" + std::to_string(i) + "=K," + std::to_string(i / 6) + "," + std::to_string(i % 6 * 10) +
                 ",0,9,9,0,1," + std::to_string(0x41 + i % 26) + "\r\n";
    Write("k.ini", sheet);
    Write("text.txt", "thequickbrownfoxjumpsoverthelazydog");
    Settings("");
    ASSERT_EQ(Run({"optimize", "--app-dir", "DIR", "--text", "DIR/text.txt", "--sheet", "DIR/k.ini", "--out",
                   "DIR/all.ini"}),
              0)
        << err.str();
    EXPECT_NE(err.str().find("optimize: round 0 of 200: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("optimize: done: "), std::string::npos) << err.str();
    EXPECT_EQ(Run({"optimize", "--app-dir", "DIR", "--text", "DIR/text.txt", "--sheet", "DIR/k.ini", "--out",
                   "DIR/soon.ini", "--seconds", "0.000001"}),
              0)
        << err.str();
    EXPECT_NE(err.str().find("optimize: out of time"), std::string::npos) << err.str();
    // Out of time at once, the sheet stays as it is: the same cost after.
    const std::string printed = out.str();
    const auto before = printed.substr(8, printed.find('\n') - 8);
    EXPECT_EQ(printed, "before: " + before + "\nafter:  " + before + "\n");
    EXPECT_EQ(dir.Read("soon.ini"), dir.Read("k.ini"));
}

// A Timer of 0 or less never ticks: cost says so, as the panel would do.
TEST_F(HostileFilesTest, CostOnATimerThatNeverTicks) {
    for (const char* timer : {"0", "-5"}) {
        Settings(std::string("Timer=") + timer + "\r\n");
        EXPECT_EQ(Run({"cost", "--app-dir", "DIR", "--text", "DIR/text.txt"}), 3) << timer;
        EXPECT_EQ(err.str(), std::string("Timer ") + timer + ": the panel never ticks, so nothing can be typed\n");
    }
}

// A byte order mark is how an editor marks UTF-8, not a character to type.
TEST_F(HostileFilesTest, AByteOrderMarkIsNoCharacterOfTheText) {
    Settings("");
    ASSERT_EQ(Run({"cost", "--app-dir", "DIR", "--text", "DIR/text.txt"}), 0) << err.str();
    const std::string plain = out.str();
    Write("text.txt", "\xEF\xBB\xBF" "ab");
    EXPECT_EQ(Run({"cost", "--app-dir", "DIR", "--text", "DIR/text.txt"}), 0) << err.str();
    EXPECT_EQ(out.str(), plain);
}

}  // namespace
}  // namespace scankeys
