// cost on random folders as the panel runs them: a sheet of letters and one
// of kana, each with a prediction row of its own language, page commands,
// locks and 半/全, every scanning option, learning on and off, and random
// texts of English, kana or both. Whatever way cost finds, the panel,
// replayed with that way's switch, types exactly the text; where it finds
// none, it says so.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "cost_command.h"
#include "json_line.h"
#include "temp_dir.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

using testing::TempDir;

// Every word here is spelled with the seven letters t, h, e, a, n, s and i, the ones the English
// sheet has labels for. A word with any other letter would land in the untypable part of the
// report.
constexpr const char* kWords[] = {"the", "then", "this", "that", "than", "tin", "hat", "hint", "eats"};
constexpr const char* kKanaWords[] = {"かき", "さかな", "すし", "あいさつ", "こんにちは", "いか", "なつ", "きのこ"};
// No syllable of the e row is here, because the kana sheet has no E key; the kana words above keep
// to the same rule.
constexpr const char* kSyllables[] = {"か", "き", "く", "こ", "さ", "し", "す", "そ", "た", "ち", "つ", "と",
                                      "な", "に", "ぬ", "の", "あ", "い", "う", "お", "ん", "は"};

// The test's generator is shared by reference and must outlive the folder. Each choice takes the
// next number from it, so an added, dropped or moved draw changes what every later choice of a
// seed gives.
class Folder {
public:
    explicit Folder(std::mt19937& random) : random_(random) {}

    std::string Write() {
        dir_.Write("dictionary-en.txt", Dictionary("en", kWords));
        dir_.Write("dictionary-ja.txt", Dictionary("ja", kKanaWords));
        std::vector<std::string> en = Labels({"t,0x54", "h,0x48", "e,0x45", "a,0x41", "n,0x4E", "s,0x53", "i,0x49",
                                              "sp,0x20"});
        // The slots go in group 0 and the page command in group 4, clear of groups 1 to 3 that
        // Labels draws from.
        Slots(en, "216");
        en.push_back(Command("194"));
        if (Chance(2)) en.push_back(Command("201"));
        std::vector<std::string> ja = Labels({"k,0x4B", "a,0x41", "i,0x49", "u,0x55", "o,0x4F", "n,0x4E", "s,0x53",
                                              "t,0x54", "h,0x48", "comma,0xBC", "sp,0x20"});
        Slots(ja, "216");
        ja.push_back(Command("195"));
        if (Chance(3)) ja.push_back(Labels({"kanji,0x19"}).front());
        // DefFile0 always names a.ini, so swapping the two file names is what puts the kana or the
        // English sheet first.
        const bool kanaFirst = Chance(2);
        Sheet(kanaFirst ? "a.ini" : "b.ini", "ja", ja, "Prediction=ja\r\nImeOn=1\r\n" + OwnSettings());
        // Half the time the English sheet has no ImeOn line at all, rather than one that says 0.
        Sheet(kanaFirst ? "b.ini" : "a.ini", "en", en, (Chance(2) ? "ImeOn=0\r\n" : "") + OwnSettings());
        std::string global = "[global]\r\nSheets=2\r\nWait=" + std::to_string(1 + random_() % 4) + "\r\n";
        global += "FireOnChoose=" + Bit() + "\r\nRepeatFire=" + Bit() + "\r\nResumeAt=" + std::to_string(random_() % 3) +
                  "\r\nFirstItemWait=" + std::to_string(random_() % 3) + "\r\nFirstWait=" + std::to_string(random_() % 2) +
                  "\r\nScanLoops=" + std::to_string(random_() % 3) + "\r\nLearn=" + Bit() + "\r\n";
        dir_.Write("scankeys.ini", global + "[Sheet]\r\nDefFile0=a.ini\r\nDefFile1=b.ini\r\n");
        return dir_.Path().string() + "/";
    }

    // English words and letters, kana words and syllables, or English then kana.
    std::u32string Text() {
        std::string text;
        // 0 gives English only, 1 kana only, and 2 English followed by kana.
        const int kind = static_cast<int>(random_() % 3);
        if (kind != 1) {
            for (int w = 1 + static_cast<int>(random_() % 4); w > 0; --w) {
                // One time in three this is a two-letter piece such as "ne", which is in no
                // dictionary and so has no entry to be predicted from.
                text += Chance(3) ? std::string(1, "thensai"[random_() % 7]) + "e" : kWords[random_() % std::size(kWords)];
                text += ' ';
            }
        }
        if (kind != 0) {
            for (int w = 1 + static_cast<int>(random_() % 4); w > 0; --w) {
                text += Chance(3) ? std::string(kSyllables[random_() % std::size(kSyllables)]) : kKanaWords[random_() % std::size(kKanaWords)];
                if (Chance(3)) text += "、";
            }
        }
        // The result is dereferenced unchecked, so the word lists must stay within what
        // DecodeTypingText accepts.
        return *DecodeTypingText(text);
    }

    std::string Path(const std::string& file) const { return dir_.File(file); }
    void WriteText(const std::u32string& text) const { dir_.Write("text.txt", EncodeUtf8(text)); }

private:
    bool Chance(unsigned n) { return random_() % n == 0; }
    std::string Bit() { return std::to_string(random_() % 2); }
    template <std::size_t N>
    static std::string Dictionary(const char* language, const char* const (&words)[N]) {
        // Weights fall by 7 from 100: nine words end at 100 - 7 * 8 = 44. The subtraction is
        // unsigned, so a list may hold at most 15 words (the last gets 2) before it wraps.
        std::string text = std::string("scankeys-dictionary 1 ") + language + "\n";
        for (std::size_t i = 0; i < N; ++i) text += std::string(words[i]) + "\t" + std::to_string(100 - 7 * i) + "\n";
        return text;
    }
    // Keys labels in random groups of up to three.
    std::vector<std::string> Labels(const std::vector<std::string>& keys) {
        std::vector<std::string> records;
        for (const std::string& key : keys) {
            // The key splits at its first comma: "t,0x54" in group 2 becomes
            // "t,2,0,0,9,9,0,1,0x54". That is why the comma key is captioned by name.
            const std::size_t comma = key.find(',');
            records.push_back(key.substr(0, comma) + "," + std::to_string(1 + random_() % 3) + ",0,0,9,9,0,1," +
                              key.substr(comma + 1));
        }
        return records;
    }
    void Slots(std::vector<std::string>& records, const std::string& code) {
        for (int slot = 1; slot <= 2; ++slot)
            records.push_back("p" + std::to_string(slot) + ",0,0,0,9,9,0,2," + code + "," + std::to_string(slot));
    }
    std::string Command(const std::string& code) { return "c,4,0,0,9,9,0,2," + code; }
    // Each setting is left out two times in three; when written, it is drawn apart from the global
    // one and may differ from it.
    std::string OwnSettings() {
        std::string own;
        if (Chance(3)) own += "RepeatFire=" + Bit() + "\r\n";
        if (Chance(3)) own += "FireOnChoose=" + Bit() + "\r\n";
        if (Chance(3)) own += "ResumeAt=" + std::to_string(random_() % 3) + "\r\n";
        if (Chance(3)) own += "FirstItemWait=" + std::to_string(random_() % 3) + "\r\n";
        return own;
    }
    void Sheet(const std::string& file, const std::string& id, const std::vector<std::string>& records,
               const std::string& def) {
        // label_num is taken from the records, so it agrees with the labels numbered from 0 below.
        std::string text = "[def]\r\nID=" + id + "\r\n" + def + "label_num=" + std::to_string(records.size()) +
                           "\r\n[labels]\r\n";
        for (std::size_t i = 0; i < records.size(); ++i) text += "label" + std::to_string(i) + "=" + records[i] + "\r\n";
        dir_.Write(file, Utf8ToCp932(text));
    }

    std::mt19937& random_;
    TempDir dir_;
};

TEST(CostPropertyTest, AWayCostFindsIsWhatThePanelTypes) {
    // Counts the folders replayed. The last check wants more than 300 * 3 / 4 = 225, so at least
    // 226.
    int found = 0;
    constexpr unsigned kFolders = 300;
    for (unsigned seed = 1; seed <= kFolders; ++seed) {
        std::mt19937 random(seed);
        Folder folder(random);
        const std::string appDir = folder.Write();
        const std::u32string text = folder.Text();
        folder.WriteText(text);
        // Cost and the replay must get the same value, since a pattern found with learning on need
        // not fit a panel that does not learn.
        const bool learn = random() % 2 == 0;
        std::ostringstream out, err;
        const int status = tool::RunCost(appDir, folder.Path("text.txt"), true, true, out, err, learn);
        const std::string why = "seed " + std::to_string(seed) + ", text \"" + EncodeUtf8(text) + "\": " + err.str();
        // Checked before the status, so an internal error fails the test even where no way was
        // found.
        EXPECT_EQ(err.str().find("internal error"), std::string::npos) << why;
        if (status == 3) {
            EXPECT_NE(err.str().find("no way to type the text was found"), std::string::npos) << why;
            continue;
        }
        // Stops the test here, because the output is parsed as a report next.
        ASSERT_TRUE(status == 0 || status == 1) << why << out.str();
        // What the sheets cannot type (letters while the IME stays on, say) is left out of the way.
        const tool::Json report = tool::Json::parse(out.str());
        // The text in order, less every occurrence of a character the report lists as untypable.
        std::u32string typable;
        for (const char32_t c : text)
            if (!report["untypable"].contains(EncodeUtf8(std::u32string(1, c)))) typable += c;
        EXPECT_EQ(tool::ReplayTyping(appDir, report["pattern"].get<std::string>(), learn), typable) << why;
        ++found;
    }
    // Most folders can type their text: the property is not met by finding nothing.
    EXPECT_GT(found, static_cast<int>(kFolders) * 3 / 4);
}

}  // namespace
}  // namespace scankeys
