// The bundled samples, used as a switch user would: wait for a label's group,
// press, wait for the label, press to choose it and press again to fire it.
// The ticks this takes are then replayed by scankeys-sheet's simulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "program_fixture.h"
#include "sheet_check.h"
#include "simulate.h"
#include "text/ime_romaji.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

using Names = std::vector<std::string>;

class SamplesTest : public testing::ProgramFixture {
protected:
    void SetUp() override {
        for (const auto& entry : std::filesystem::directory_iterator(SCANKEYS_SAMPLES_DIR))
            std::filesystem::copy_file(entry.path(), dir.Path() / entry.path().filename());
        Start();
        services.Clear();
    }
    void Step(int down) {
        pattern += down ? '1' : '0';
        Tick(down);
    }
    ULabel* Find(const std::string& captionUtf8) const {
        for (const auto& [group, labels] : Active()->GroupMap)
            for (ULabel* label : labels)
                if (Cp932ToUtf8(label->Caption()) == captionUtf8) return label;
        return nullptr;
    }
    bool Lit(const ULabel* label) const { return label->GetColor() == Active()->HiColor; }
    // Fires the label of that caption on the active sheet; the actions it sent.
    Names Use(const std::string& captionUtf8) {
        ULabel* label = Find(captionUtf8);
        EXPECT_NE(label, nullptr) << captionUtf8;
        if (!label) return {};
        if (!pattern.empty() && pattern.back() == '1') Step(0);  // the switch comes up before the next press
        for (int i = 0; i < 100 && !(form->scan.scanner.ScanMode == ScanGroups && Lit(label)); ++i) Step(0);
        Step(1);  // enter its group
        for (int i = 0; i < 100; ++i) {
            Step(0);  // the switch must come up between two presses; each tick steps on
            if (Lit(label)) break;
        }
        Step(1);  // choose it
        Step(0);
        services.Clear();
        Step(1);  // fire it
        return services.Actions();
    }

    std::string pattern;
};

TEST_F(SamplesTest, EverySampleLoads) {
    std::vector<std::string> files;
    for (const char* name : {"kana.ini", "109.ini", "mouse.ini", "tools.ini", "numpad.ini", "phrases.ini"}) files.push_back(dir.File(name));
    const auto reports = tool::CheckSheets(files, dir.Path().string() + "/");
    EXPECT_EQ(tool::ExitStatus(reports), 0) << tool::ReportText(reports);
    EXPECT_EQ(PageNames(), (Names{"Sheetkana", "Sheetkb109", "Sheetmouse", "Sheettools"}));
}

TEST_F(SamplesTest, CaptionsThatDoNotReadWellAloudHaveSpokenTexts) {
    std::vector<std::string> files;
    for (const char* name : {"kana.ini", "109.ini", "mouse.ini", "tools.ini", "numpad.ini", "phrases.ini"}) files.push_back(dir.File(name));
    std::map<std::string, std::string> said;  // caption: what is said
    int moves = 0;
    for (const auto& sheet : tool::CheckSheets(files, dir.Path().string() + "/")) {
        for (const auto& label : sheet.labels) {
            said[Cp932ToUtf8(label.caption)] = Cp932ToUtf8(label.speech);
            // Every move of the mouse says where to and how far.
            if (label.kind == kMouseLabel && label.keyData.size() == 3 && label.keyData[0] == 37) {
                ++moves;
                EXPECT_NE(Cp932ToUtf8(label.speech).find("ピクセル"), std::string::npos) << Cp932ToUtf8(label.caption);
            }
        }
    }
    EXPECT_EQ(moves, 24);
    const std::pair<const char*, const char*> expected[] = {
        {"BS", "バックスペース"}, {"Tab", "タブ"},       {"半/全", "半角全角"},     {"←", "左矢印"},
        {"↑", "上矢印"},          {"→", "右矢印"},       {"↓", "下矢印"},           {"Enter", "エンター"},
        {"左ダブル", "左ダブルクリック"},                  {"左上20", "左上へ20ピクセル"}, {"Shiftロック", "シフトロック"},
        {"A", "A"},               {"左クリック", "左クリック"},  // read well as they are
        {"っ", "小さいつ"},         {"ゃ", "小さいや"},     {"を", "わをんのを"},      {"ぢ", "ちにてんてん"},
        {"ー", "のばすぼう"},       {"。", "まる"},         {"か", "か"},
    };
    for (const auto& [caption, speech] : expected) EXPECT_EQ(said[caption], speech) << caption;
}

TEST_F(SamplesTest, TypesAKeyClicksAndLocksShift) {
    EXPECT_EQ(Use("次のシート"), Names{});  // from the kana table
    EXPECT_EQ(Use("A"), (Names{"keydown 0x41", "keyup 0x41"}));
    EXPECT_EQ(Use("次のシート"), Names{});
    EXPECT_EQ(Cp932ToUtf8(Active()->Caption()), "マウス");
    EXPECT_EQ(Use("左クリック"), (Names{"mouse 0x0002", "mouse 0x0004"}));
    services.cursor = {100, 100};
    EXPECT_EQ(Use("右下20"), Names{"cursor 120,120"});
    EXPECT_EQ(Use("次のシート"), Names{});
    EXPECT_EQ(Cp932ToUtf8(Active()->Caption()), "道具");
    EXPECT_EQ(Use("Shiftロック"), Names{});
    EXPECT_EQ(form->firing.LockFlags, 1);
    EXPECT_TRUE(form->ShiftLockLabel->Visible());
    EXPECT_EQ(Use("次のシート"), Names{});
    EXPECT_EQ(Cp932ToUtf8(Active()->Caption()), "五十音");
    EXPECT_EQ(Use("あ"), (Names{"keydown 0x10", "keydown 0x41", "keyup 0x41", "keyup 0x10"}));

    // The simulation of the same ticks does the same.
    std::ostringstream out;
    tool::Simulate(dir.Path().string() + "/", pattern, out);
    const std::string trace = out.str();
    for (const char* events : {"\"keydown 0x41\",\"keyup 0x41\"", "\"mouse 0x0002\",\"mouse 0x0004\"",
                               "\"keydown 0x10\",\"keydown 0x41\",\"keyup 0x41\",\"keyup 0x10\""})
        EXPECT_NE(trace.find(events), std::string::npos) << events;
    EXPECT_NE(trace.find("\"locks\":1"), std::string::npos);
}

// The samples as shipped, on the kana table: one stray press enters its
// first group; with no other press the panel leaves it after its labels have
// gone round twice (ScanLoops=2), and the group it comes back to is
// highlighted a tick more (FirstWait=1), a whole tick after the one the
// press is let go on. The first label rests that tick too.
TEST_F(SamplesTest, AStrayPressLeavesTheGroupAfterTwoRounds) {
    const auto reports = tool::CheckSheets({dir.File("kana.ini")}, dir.Path().string() + "/");
    ASSERT_GE(reports[0].groups.size(), 3u);
    const auto indexes = [&](std::size_t group) {
        std::vector<int> labels = reports[0].groups[group].second;
        std::sort(labels.begin(), labels.end());  // the trace lists them in the sheet's order
        std::string joined;
        for (const int label : labels) joined += (joined.empty() ? "" : ",") + std::to_string(label);
        return joined;
    };
    const std::vector<int>& first = reports[0].groups[0].second;
    const std::size_t n = first.size();
    std::ostringstream out;
    tool::Simulate(dir.Path().string() + "/", "1" + std::string(2 * n + 3, '0'), out);
    const std::regex shape("\\{\"tick\":(\\d+),\"mode\":\"(\\w+)\",\"page\":0,\"highlighted\":\\[([\\d,]*)\\].*");
    std::vector<std::string> shown;  // mode and highlighted labels, a tick at a time
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        shown.push_back(m[2].str() + " " + m[3].str());
    }
    std::vector<std::string> expected;
    expected.push_back("ScanItems " + std::to_string(first[0]));  // the press
    expected.push_back("ScanItems " + std::to_string(first[0]));  // the rest on the first label
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = round == 0 ? 1 : 0; i < n; ++i) expected.push_back("ScanItems " + std::to_string(first[i]));
    expected.push_back("ScanGroups " + indexes(1));  // back to the groups, on the next
    expected.push_back("ScanGroups " + indexes(1));  // its rest
    expected.push_back("ScanGroups " + indexes(2));
    EXPECT_EQ(shown, expected);
}

// The kana table: after the keys' row and the prediction row (blank
// captions) its groups are the table's rows as carers know them, and every
// kana label types keys from which the IME makes exactly its caption.
TEST_F(SamplesTest, TheKanaTableTypesEachKanaThroughTheIme) {
    const auto reports = tool::CheckSheets({dir.File("kana.ini")}, dir.Path().string() + "/");
    ASSERT_EQ(reports.size(), 1u);
    const tool::SheetReport& kana = reports[0];
    ASSERT_EQ(tool::ExitStatus(reports), 0) << tool::ReportText(reports);
    EXPECT_EQ(kana.repeatFire, std::optional<bool>(false));
    std::string rowHeads;
    for (const auto& [group, labels] : kana.groups) rowHeads += Cp932ToUtf8(kana.labels[static_cast<std::size_t>(labels[0])].caption);
    EXPECT_EQ(rowHeads, "変換あかさたなはまやらわ");

    std::u32string made;
    for (const tool::LabelReport& label : kana.labels) {
        const std::u32string caption = *DecodeTypingText(Cp932ToUtf8(label.caption));
        if (label.kind != kKeysLabel || caption.size() != 1 || !MadeByIme(caption[0])) continue;
        ImeTypedText typed;
        for (std::uint8_t key : label.keyData) {
            typed.Key(key, true);
            typed.Key(key, false);
        }
        EXPECT_EQ(typed.Text(), std::optional<std::u32string>(caption)) << Cp932ToUtf8(label.caption);
        EXPECT_EQ(typed.Composition().Pending(), "") << Cp932ToUtf8(label.caption);
        EXPECT_EQ(std::optional(label.keyData), KeysFor(caption)) << "the core's own spelling: " << Cp932ToUtf8(label.caption);
        made += caption;
    }
    for (char32_t c : std::u32string_view(U"あをんー、。っゃゅょぁがざだばぱぢ"))
        EXPECT_NE(made.find(c), std::u32string::npos) << EncodeUtf8(std::u32string(1, c));
    EXPECT_EQ(made.size(), 83u);
}

}  // namespace
}  // namespace scankeys
