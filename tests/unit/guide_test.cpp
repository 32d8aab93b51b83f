// The user guide (docs/ja) against the program: every message the error
// display can show is listed with its cause and remedy, every other text the
// panel shows is explained, every setting of section "global" the program
// reads is documented, and every output of scankeys-sheet the guide shows is
// what the tool prints. The lists are taken from the source and from the
// program itself, so a message or setting added later is caught.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "panel/settings.h"
#include "base/ini_file.h"
#include "base/messages.h"
#include "base/text.h"
#include "command_line.h"
#include "program_fixture.h"
#include "temp_dir.h"

namespace scankeys {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = SCANKEYS_SOURCE_DIR;
const fs::path kGuide = kSource / "docs" / "ja";

// Stands for a part of a message that the program fills in (a path, a number).
constexpr char kHole[] = "\x01";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<fs::path> GuideChapters() {
    std::vector<fs::path> chapters;
    for (const auto& entry : fs::directory_iterator(kGuide))
        if (entry.path().extension() == ".md") chapters.push_back(entry.path());
    std::sort(chapters.begin(), chapters.end());
    return chapters;
}

// --- What the source holds -------------------------------------------------

struct SourceText {
    std::string text;  // UTF-8, with kHole for each placeholder
    std::string where;
    bool message;  // shown in the error display
};

std::string Unescape(const std::string& literal) {
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size()) ++i;
        out += literal[i];
    }
    return out;
}

// A message pattern as the error display shows it: the full stop rule
// applied, the placeholders made holes. A pattern that ends in a
// placeholder gets its full stop from the value, so it is left without.
std::string AsDisplayed(const std::string& pattern) {
    const bool endsInHole = pattern.size() >= 2 && pattern[pattern.size() - 2] == '%';
    const std::string shown = endsInHole ? pattern : Cp932ToUtf8(messages::ForErrorDisplay(Utf8ToCp932(pattern)));
    return std::regex_replace(shown, std::regex("%[sd]"), kHole);
}

// Every text of the program's own that the panel shows: the SJIS_TEXT
// literals (those of messages.cpp, or thrown, are error messages) and the
// texts of standard exceptions thrown, which the error display shows too.
// The POSIX platform and the recording services are not in scankeys.exe.
std::vector<SourceText> ProgramTexts() {
    static const std::regex sjisText(R"re((Exception\(\s*|Error\(\s*)?SJIS_TEXT\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    static const std::regex thrown(R"re(throw\s+std::\w+\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    std::vector<SourceText> texts;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
        const fs::path& path = entry.path();
        const std::string relative = fs::relative(path, kSource).generic_string();
        if (relative.rfind("src/platform/posix/", 0) == 0 || relative.rfind("src/platform/fake/", 0) == 0) continue;
        if (path.extension() != ".cpp" && path.extension() != ".h") continue;
        const std::string code = ReadText(path);
        const bool messagesFile = relative == "src/base/messages.cpp";
        for (std::sregex_iterator m(code.begin(), code.end(), sjisText), end; m != end; ++m) {
            const std::string pattern = Unescape((*m)[2]);
            const bool message = messagesFile || (*m)[1].matched;
            texts.push_back({message ? AsDisplayed(pattern) : pattern, relative, message});
        }
        for (std::sregex_iterator m(code.begin(), code.end(), thrown), end; m != end; ++m)
            texts.push_back({AsDisplayed(Unescape((*m)[1])), relative, true});
    }
    return texts;
}

// Texts the panel shows that need no explaining: the font it asks Windows
// for, and the file types of the open-file dialogs.
const std::set<std::string> kSelfExplaining = {
    "ＭＳ Ｐゴシック",
    "ﾗﾍﾞﾙﾃﾞｰﾀ(*.ini)|*.ini",
    "すべてのファイル(*.*)|*.*",
};

// --- What the guide holds --------------------------------------------------

// A text of the guide in 「」 with its 〈placeholders〉 made holes.
std::string Quoted(const std::string& line) {
    const auto open = line.find("「");
    const auto close = line.rfind("」");
    if (open == std::string::npos || close == std::string::npos || close < open) return "";
    std::string text = line.substr(open + std::string("「").size(), close - open - std::string("「").size());
    const std::string holeOpen = "〈", holeClose = "〉";
    for (std::size_t at; (at = text.find(holeOpen)) != std::string::npos;) {
        const auto end = text.find(holeClose, at);
        if (end == std::string::npos) break;
        text.replace(at, end + holeClose.size() - at, kHole);
    }
    return text;
}

struct GuideMessage {
    std::string text;
    bool cause = false, remedy = false;
};

// The section of the messages chapter that lists the error display's
// messages: one "### 「message」" each, with a paragraph "**原因**" and one
// "**対処**" under it.
std::map<std::string, GuideMessage> GuideMessages() {
    std::map<std::string, GuideMessage> listed;
    const auto lines = Lines(ReadText(kGuide / "08-messages.md"));
    bool inList = false;
    GuideMessage* current = nullptr;
    for (const std::string& line : lines) {
        if (line.rfind("## ", 0) == 0) {
            inList = line == "## エラーメッセージ";
            current = nullptr;
        } else if (inList && line.rfind("### ", 0) == 0) {
            const std::string text = Quoted(line);
            current = text.empty() ? nullptr : &listed[text];
            if (current) current->text = text;
        } else if (current && line.rfind("**原因**", 0) == 0) {
            current->cause = line.size() > std::string("**原因**：").size();
        } else if (current && line.rfind("**対処**", 0) == 0) {
            current->remedy = line.size() > std::string("**対処**：").size();
        }
    }
    return listed;
}

// The first cells, in 「」, of the tables of the section on the status
// panel and the other texts.
std::set<std::string> GuideOtherTexts() {
    std::set<std::string> explained;
    bool inSection = false;
    for (const std::string& line : Lines(ReadText(kGuide / "08-messages.md"))) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## 状態表示とその他の表示";
        if (inSection && line.rfind("| 「", 0) == 0) explained.insert(Quoted(line.substr(0, line.find(" |", 2))));
    }
    return explained;
}

// The keys in backquotes in the first column of the table that follows the
// heading naming section [global].
std::set<std::string> GuideSettings() {
    static const std::regex key("`([A-Za-z0-9_]+)`");
    std::set<std::string> documented;
    for (const fs::path& chapter : GuideChapters()) {
        bool afterHeading = false, inTable = false;
        for (const std::string& line : Lines(ReadText(chapter))) {
            if (line.rfind("#", 0) == 0) {
                afterHeading = line.find("[global]") != std::string::npos;
                inTable = false;
                continue;
            }
            if (!afterHeading) continue;
            if (line.rfind("|", 0) != 0) {
                if (inTable) afterHeading = false;  // only the first table
                continue;
            }
            inTable = true;
            const std::string first = line.substr(1, line.find('|', 1) - 1);
            for (std::sregex_iterator m(first.begin(), first.end(), key), end; m != end; ++m)
                documented.insert((*m)[1]);
        }
    }
    return documented;
}

std::string Shown(std::string text) {
    for (std::size_t at; (at = text.find(kHole)) != std::string::npos;) text.replace(at, 1, "〈…〉");
    return "「" + text + "」";
}

TEST(GuideMessagesTest, EveryMessageTheProgramCanShowIsListedWithItsCauseAndRemedy) {
    const auto listed = GuideMessages();
    int messages = 0;
    for (const SourceText& text : ProgramTexts()) {
        if (!text.message) continue;
        ++messages;
        const auto found = listed.find(text.text);
        if (found == listed.end()) {
            ADD_FAILURE() << Shown(text.text) << " (" << text.where
                          << ") is not in docs/ja/08-messages.md under \"## エラーメッセージ\"";
            continue;
        }
        EXPECT_TRUE(found->second.cause) << Shown(text.text) << " has no **原因**";
        EXPECT_TRUE(found->second.remedy) << Shown(text.text) << " has no **対処**";
    }
    EXPECT_GE(messages, 12) << "the messages were not found in the source";
}

TEST(GuideMessagesTest, EveryListedMessageIsOneTheProgramCanShow) {
    std::set<std::string> program;
    for (const SourceText& text : ProgramTexts())
        if (text.message) program.insert(text.text);
    for (const auto& [text, message] : GuideMessages())
        EXPECT_TRUE(program.count(text)) << Shown(text) << " is listed, but the program has no such message";
}

TEST(GuideMessagesTest, EveryOtherTextThePanelShowsIsExplained) {
    const auto explained = GuideOtherTexts();
    int others = 0;
    for (const SourceText& text : ProgramTexts()) {
        if (text.message || kSelfExplaining.count(text.text)) continue;
        ++others;
        EXPECT_TRUE(explained.count(text.text))
            << Shown(text.text) << " (" << text.where
            << ") is not in a table of docs/ja/08-messages.md under \"## 状態表示とその他の表示\"";
    }
    EXPECT_GE(others, 8) << "the status panel's texts were not found in the source";
}

// The settings of section "global" that the program asks for while it
// starts, over settings files that reach every conditional read: none, the
// samples', and every documented setting given a value.
class GuideSettingsTest : public testing::ProgramFixture {
protected:
    std::set<std::string> SettingsRead() {
        std::set<std::string> read;
        const auto start = [&] {
            IniLookupLog log("global");
            Start();
            form.reset();
            read.insert(log.Keys().begin(), log.Keys().end());
        };
        start();
        for (const auto& sample : fs::directory_iterator(SCANKEYS_SAMPLES_DIR))
            fs::copy_file(sample.path(), dir.Path() / sample.path().filename(), fs::copy_options::overwrite_existing);
        start();
        for (const char* value : {"1", "2"}) {
            std::string global;
            for (const std::string& key : GuideSettings()) global += key + "=" + value + "\r\n";
            WriteSettings({}, global);
            start();
        }
        return read;
    }
};

TEST_F(GuideSettingsTest, EverySettingTheProgramReadsIsDocumented) {
    const auto documented = GuideSettings();
    const auto read = SettingsRead();
    EXPECT_GE(read.size(), 27u);
    for (const std::string& key : read)
        EXPECT_TRUE(documented.count(key)) << key
                                           << " is read from [global] but not in the table under \"## [global] "
                                              "の設定一覧\" of docs/ja/09-settings.md";
}

TEST_F(GuideSettingsTest, EveryDocumentedSettingIsOneTheProgramReads) {
    const auto read = SettingsRead();
    for (const std::string& key : GuideSettings()) EXPECT_TRUE(read.count(key)) << key << " is documented but never read";
}

// The table's row of each key of the panel's settings table says its
// default, and its range where the panel refuses values outside one.
TEST(GuideSettingsTableTest, EachKeysDefaultAndRangeAreThePanels) {
    std::map<std::string, std::vector<std::string>> rows;  // key: its cells
    bool afterHeading = false;
    for (const std::string& line : Lines(ReadText(kGuide / "09-settings.md"))) {
        if (line.rfind("#", 0) == 0) afterHeading = line.find("[global]") != std::string::npos;
        if (!afterHeading || line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        for (std::size_t at = 1, bar; (bar = line.find(" |", at)) != std::string::npos; at = bar + 2)
            cells.push_back(line.substr(at + 1, bar - at - 1));
        rows[cells[0].substr(1, cells[0].find('`', 1) - 1)] = cells;
    }
    static const std::regex number(R"(^`?(-?(0x[0-9A-Fa-f]+|[0-9]+))`?)");
    static const std::regex range(R"(^(-?[0-9]+) (～|か) (-?[0-9]+)$)");
    for (const SettingKey& key : SettingKeys()) {
        const auto row = rows.find(key.name);
        ASSERT_NE(row, rows.end()) << key.name << " has no row in docs/ja/09-settings.md";
        if (key.text) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(row->second[1], m, number)) << key.name << ": " << row->second[1];
        EXPECT_EQ(std::stoll(m[1], nullptr, 0), key.def) << key.name << "'s default";
        const bool saysRange = std::regex_match(row->second[2], m, range);
        if (key.Ranged()) {
            ASSERT_TRUE(saysRange) << key.name << " reads only " << key.min << " to " << key.max << ": "
                                   << row->second[2];
            EXPECT_EQ(std::stoi(m[1]), key.min) << key.name;
            EXPECT_EQ(std::stoi(m[3]), key.max) << key.name;
        } else if (!key.flag) {
            EXPECT_FALSE(saysRange) << key.name << " takes any number, but the guide gives a range";
        }
    }
}

// --- The guide's examples of scankeys-sheet ---------------------------------

// A block of text the guide shows, marked by an HTML comment (which the
// reader never sees) on a line of its own before it:
//   <!-- file: NAME -->             the block is a file the examples use;
//   <!-- output: ARGS -->           the block is what scankeys-sheet ARGS prints,
//   <!-- output: ARGS with K=V -->  ... with K=V added to section [global].
struct GuideBlock {
    std::string chapter, kind, what, text;
};

std::vector<GuideBlock> GuideBlocks() {
    static const std::regex marker(R"(^<!-- (file|output): (.+) -->$)");
    std::vector<GuideBlock> blocks;
    for (const fs::path& chapter : GuideChapters()) {
        std::optional<GuideBlock> pending;
        bool inBlock = false;
        for (const std::string& line : Lines(ReadText(chapter))) {
            std::smatch m;
            if (inBlock) {
                if (line.rfind("```", 0) == 0) {
                    inBlock = false;
                    if (pending) blocks.push_back(*pending);
                    pending.reset();
                } else if (pending) {
                    pending->text += line + "\n";
                }
            } else if (std::regex_match(line, m, marker)) {
                pending = GuideBlock{chapter.filename().string(), m[1], m[2], ""};
            } else if (line.rfind("```", 0) == 0) {
                inBlock = true;
            }
        }
    }
    return blocks;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The sample folder with the guide's files in it, as the current folder, as
// a carer who follows the guide has it.
class GuideFolder {
public:
    GuideFolder(const std::vector<GuideBlock>& blocks, const std::vector<std::string>& settings) {
        for (const auto& sample : fs::directory_iterator(SCANKEYS_SAMPLES_DIR))
            fs::copy_file(sample.path(), dir_.Path() / sample.path().filename());
        for (const char* dictionary : {"dictionary-en.txt", "dictionary-ja.txt"})
            fs::copy_file(fs::path(SCANKEYS_DICTIONARY_DIR) / dictionary, dir_.Path() / dictionary);
        for (const GuideBlock& block : blocks) {
            // Written as Notepad writes UTF-8.
            if (block.kind == "file") dir_.Write(block.what, std::regex_replace(block.text, std::regex("\n"), "\r\n"));
        }
        std::string ini = dir_.Read("scankeys.ini");
        const std::string global = "[global]\r\n";
        for (const std::string& setting : settings) ini.insert(ini.find(global) + global.size(), setting + "\r\n");
        dir_.Write("scankeys.ini", ini);
        fs::current_path(dir_.Path());
    }
    ~GuideFolder() { fs::current_path(kept_); }

private:
    fs::path kept_ = fs::current_path();
    testing::TempDir dir_;
};

TEST(GuideExamplesTest, EveryOutputOfTheSheetToolShownIsWhatItPrints) {
    const auto blocks = GuideBlocks();
    int outputs = 0;
    for (const GuideBlock& block : blocks) {
        if (block.kind != "output") continue;
        ++outputs;
        const auto with = block.what.find(" with ");
        const std::string command = block.what.substr(0, with);
        const auto settings = with == std::string::npos ? std::vector<std::string>() : Words(block.what.substr(with + 6));
        // The command the reader is told to type is in the chapter.
        const auto chapter = Lines(ReadText(kGuide / block.chapter));
        EXPECT_NE(std::find(chapter.begin(), chapter.end(), "scankeys-sheet " + command), chapter.end())
            << block.chapter << ": no line \"scankeys-sheet " << command << "\" to type";

        std::vector<std::string> args;
        for (const std::string& word : Words(command)) args.push_back(Utf8ToCp932(word));  // as the tool's main does
        std::ostringstream out, err;
        {
            const GuideFolder folder(blocks, settings);
            tool::RunCommand(args, out, err);
        }
        EXPECT_EQ(out.str(), block.text) << block.chapter << ": scankeys-sheet " << block.what << "\n" << err.str();
    }
    EXPECT_GE(outputs, 5) << "the guide's marked examples were not found";
}

}  // namespace
}  // namespace scankeys
