// Word prediction: the dictionary, the user's words and their ranking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predict/dictionary.h"
#include "predict/predictor.h"
#include "predict/user_words.h"
#include "temp_dir.h"

namespace scankeys {
namespace {

// Converts to UTF-8 so that results compare with plain literals and can be read in a failure
// report.
std::vector<std::string> Words(const std::vector<Prediction>& predictions) {
    std::vector<std::string> out;
    for (const Prediction& p : predictions) out.push_back(EncodeUtf8(p.word));
    return out;
}

// Drops the weights, so the tests compare only which words come and in what order.
std::vector<std::string> Completions(const Dictionary& d, std::string_view prefix, std::size_t limit) {
    std::vector<WeightedWord> found;
    d.Complete(prefix, limit, found);
    std::vector<std::string> out;
    for (const auto& w : found) out.emplace_back(w.word);
    return out;
}

// Out of order, a case twin, unsound lines: all as a hand-edited file may be.
constexpr std::string_view kDictionary =
    "scankeys-dictionary 1 en\n"
    "there\t50\n"
    "the\t1000\n"
    "then\t80\n"
    "The\t3\n"
    "them\t80\n"
    "broken line\n"
    "tab\tnot a number\n"
    "\t12\n"
    "zero\t0\n"
    "they\t200\r\n"
    "I\t900\n"
    "in\t700\n";

// Twelve lines follow the header. Four are dropped, having no tab, no number, no word or a weight
// of 0, and one folds into its twin, which leaves 12 - 4 - 1 = 7. The CRLF behind they does not
// spoil its weight.
TEST(DictionaryTest, CompletesByWeightWhateverTheOrderOfTheFile) {
    const Dictionary d = Dictionary::Parse(std::string(kDictionary));
    EXPECT_EQ(d.Language(), "en");
    EXPECT_EQ(d.Size(), 7u);  // "The" folds into "the", the heavier
    const struct {
        std::string prefix;
        std::size_t limit;
        std::vector<std::string> words;
    } cases[] = {
        {"t", 10, {"the", "they", "them", "then", "there"}},  // equal weights in the file's sorted order
        {"th", 2, {"the", "they"}},
        {"the", 10, {"they", "them", "then", "there"}},  // "the" itself is typed already
        {"there", 10, {}},
        {"i", 10, {"in"}},  // "I" is typed in full
        {"x", 10, {}},
        {"t", 0, {}},
        {"", 3, {"the", "I", "in"}},  // nothing typed: the heaviest words
        {"", 6, {"the", "I", "in", "they", "them", "then"}},
        {"", 10, {"the", "I", "in", "they", "them", "then", "there"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Completions(d, c.prefix, c.limit), c.words) << c.prefix;
    // A long list: its heaviest words stand anywhere in it.
    std::string many;
    // Entries 7 and 57 get 5007 and 5057, the others their index plus one. The heaviest four are
    // therefore w157 and w107 from inside the list, then w199 with 100 and w198 with 99.
    for (int i = 0; i < 100; ++i) many += "w" + std::to_string(100 + i) + "\t" + std::to_string(i % 50 == 7 ? 5000 + i : i + 1) + "\n";
    // This text has no header line and is read all the same.
    const Dictionary long_ = Dictionary::Parse(many);
    EXPECT_EQ(Completions(long_, "", 4), (std::vector<std::string>{"w157", "w107", "w199", "w198"}));
    EXPECT_EQ(d.WeightOf("the"), 1000u);
    EXPECT_EQ(d.WeightOf("zero"), 0u);
    // Tells whether a longer word begins with this one: the goes on to they, but nothing here goes
    // on from there.
    EXPECT_TRUE(d.Continues("the"));
    EXPECT_FALSE(d.Continues("there"));
}

TEST(PredictTest, RanksTheUsersWordsFirstThenTheDictionary) {
    const Dictionary en = Dictionary::Parse(std::string(kDictionary));
    const Dictionary ja = Dictionary::Parse("かんじ\t10\nかんじょう\t5\nじしょ\t7\nじしょく\t1\nしお\t9\n");
    // For kana each tail of the typed text is tried, the longest first: かんじし gives じしょ and じしょく
    // through じし, then しお through し. The user's words go before the dictionary's whatever their
    // tail. So ぬかんじ gives the learned じしょく, then しお, which was learned after かんじ, and last the
    // dictionary's かんじょう.
    const struct {
        std::string what;
        PredictionLanguage language;
        std::vector<std::string> learned;  // pairs of words in order
        std::u32string typed, previous;
        std::vector<std::string> words;
    } cases[] = {
        {"dictionary alone", PredictionLanguage::kEnglish, {}, U"th", U"", {"the", "they", "them"}},
        {"a learned word first", PredictionLanguage::kEnglish, {"theatre"}, U"th", U"", {"theatre", "the", "they"}},
        {"a learned dictionary word not twice", PredictionLanguage::kEnglish, {"them"}, U"th", U"",
         {"them", "the", "they"}},
        {"more often beats once", PredictionLanguage::kEnglish, {"thick", "thin", "thin"}, U"th", U"",
         {"thin", "thick", "the"}},
        {"of equal counts the later", PredictionLanguage::kEnglish, {"thick", "thin"}, U"th", U"",
         {"thin", "thick", "the"}},
        {"the typed part keeps its case", PredictionLanguage::kEnglish, {}, U"Th", U"", {"The", "They", "Them"}},
        {"a word typed in full is not offered", PredictionLanguage::kEnglish, {"then"}, U"then", U"", {}},
        {"nothing typed: what followed the previous word, then the user's best words", PredictionLanguage::kEnglish,
         {"good", "morning", "good", "night", "good", "night"}, U"", U"good", {"night", "morning", "good"}},
        {"nothing typed, nothing learned after it: the user's best words, then the heaviest",
         PredictionLanguage::kEnglish, {"good", "night"}, U"", U"bad", {"night", "good", "the"}},
        {"nothing typed, nothing learned: the heaviest words", PredictionLanguage::kEnglish, {}, U"", U"bad",
         {"the", "I", "in"}},
        {"nothing typed: a word that followed comes once", PredictionLanguage::kEnglish, {"bad", "THE"}, U"", U"bad",
         {"THE", "bad", "I"}},
        {"kana", PredictionLanguage::kJapanese, {}, U"かん", U"", {"かんじ", "かんじょう"}},
        {"the longest tail that begins a reading first, then shorter ones", PredictionLanguage::kJapanese, {},
         U"かんじし", U"", {"じしょ", "じしょく", "しお"}},
        {"the user's words of any tail before the dictionary's", PredictionLanguage::kJapanese, {"しょうかい"},
         U"かんじし", U"", {"しょうかい", "じしょ", "じしょく"}},
        {"no tail begins one", PredictionLanguage::kJapanese, {}, U"ぬぬ", U"", {}},
        {"after the tails' words, what the user wrote after the composition's last word",
         PredictionLanguage::kJapanese, {"かんじ", "しお", "じしょく"}, U"ぬかんじ", U"", {"じしょく", "しお", "かんじょう"}},
        {"a long composition: its last kana still count", PredictionLanguage::kJapanese, {},
         std::u32string(40, U'ぬ') + U"かんじし", U"", {"じしょ", "じしょく", "しお"}},
    };
    // Each case starts with an empty store, since counts and recency left by another case would
    // change the ranking.
    for (const auto& c : cases) {
        UserWords user;
        std::string previous;
        for (const std::string& w : c.learned) {
            // Each word is learned as the follower of the one before it, the first as the follower
            // of nothing. In good, morning, good, night, good, night the word good is followed
            // once by morning and twice by night, so night is offered first.
            user.Learn(w, previous);
            previous = w;
        }
        const Dictionary& d = c.language == PredictionLanguage::kEnglish ? en : ja;
        // At most three words are asked for, so a list of three in the table may be cut off, while
        // a shorter one is complete.
        EXPECT_EQ(Words(Predict(d, user, c.language, c.typed, c.previous, 3)), c.words) << c.what;
    }
}

TEST(PredictTest, TellsHowMuchOfTheWordIsTyped) {
    const Dictionary ja = Dictionary::Parse("じしょ\t7\n");
    // The store passed here is a temporary that is gone when Predict returns, so the predictions
    // read below must not refer to it.
    const auto found = Predict(ja, UserWords(), PredictionLanguage::kJapanese, U"かんじし", U"", 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].word, U"じしょ");
    // Of じしょ the tail じし is typed already, which leaves one kana to write.
    EXPECT_EQ(found[0].Rest(), U"ょ");
    UserWords user;
    user.Learn(EncodeUtf8(U"しお"), "");
    // The learned word comes first although it matches only the one kana し, so the part left to
    // write has to be worked out for each prediction by its own tail.
    const auto shorter = Predict(ja, user, PredictionLanguage::kJapanese, U"かんじし", U"", 2);
    ASSERT_EQ(shorter.size(), 2u);
    EXPECT_EQ(shorter[0].word, U"しお");  // of the tail し
    EXPECT_EQ(shorter[0].Rest(), U"お");
    EXPECT_EQ(shorter[1].Rest(), U"ょ");
    // A word after the last one in the composition: typed in full.
    UserWords pairs;
    pairs.Learn(EncodeUtf8(U"じしょ"), "");
    pairs.Learn(EncodeUtf8(U"しお"), EncodeUtf8(U"じしょ"));
    const auto next = Predict(ja, pairs, PredictionLanguage::kJapanese, U"かんじしょ", U"", 1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].word, U"しお");
    EXPECT_EQ(next[0].Rest(), U"しお");
}

// Writes the pieces with a bar between them, so that a wrong split shows where it was cut.
std::string Joined(const std::vector<std::u32string>& pieces) {
    std::string out;
    for (const std::u32string& p : pieces) out += (out.empty() ? "" : "|") + EncodeUtf8(p);
    return out;
}

TEST(SplitIntoReadingsTest, FewestPiecesThenLikeliest) {
    // はが and にい are there to mislead. にい|く has as many pieces as に|いく, so the count alone does not
    // decide between them.
    const Dictionary ja = Dictionary::Parse(
        "わたし\t50\nがっこう\t30\nはが\t2\nにい\t1\nいく\t40\nこう\t9\nかん\t5\nかんじ\t20\nじしょ\t30\nしょ\t1\n"
        "こまん\t3\nこまんど\t5\nどの\t20\n");
    // In かんじしょ both splits have two pieces: かん and じしょ weigh 5 and 30, かんじ and しょ 20 and 1, so the
    // first wins, though かんじ is the longer start.
    const struct {
        std::u32string kana;
        std::string pieces;
    } cases[] = {
        {U"", ""},
        {U"わたし", "わたし"},
        // は|がっこう beats はが|っ|こう: fewer pieces.
        {U"わたしはがっこうにいく", "わたし|は|がっこう|に|いく"},
        {U"かんじしょ", "かん|じしょ"},  // of two ways with as many pieces the likelier, not the longest first
        // A particle counts as a common word: not こまん|どの, though 3 + 20 outweighs 5.
        {U"こまんどの", "こまんど|の"},
        {U"ぬぬ", "ぬ|ぬ"},  // no reading: a kana each
    };
    for (const auto& c : cases) EXPECT_EQ(Joined(SplitIntoReadings(ja, c.kana)), c.pieces) << EncodeUtf8(c.kana);
}

// The composition is first split by the dictionary and its pieces are learned one by one. The last
// argument is true for a kana composition and false for a Latin word, and the result tells whether
// anything was learned.
TEST(LearnWrittenTest, LearnsACompositionAsItsWords) {
    const Dictionary ja = Dictionary::Parse("わたし\t50\nがっこう\t30\nいく\t40\n");
    UserWords user;
    EXPECT_TRUE(LearnWritten(user, &ja, U"わたしはがっこうにいく", U"", true));
    EXPECT_EQ(user.Complete(EncodeUtf8(U"が"), 3), std::vector<std::string>{EncodeUtf8(U"がっこう")});
    EXPECT_EQ(user.Complete(EncodeUtf8(U"わたしは"), 3), std::vector<std::string>{});  // no phrase
    // Each word after the one before it, one kana (a particle) too.
    EXPECT_EQ(user.Next(EncodeUtf8(U"は"), 3), std::vector<std::string>{EncodeUtf8(U"がっこう")});
    EXPECT_EQ(user.Next(EncodeUtf8(U"わたし"), 3), std::vector<std::string>{});  // は is no word worth learning
    // A lone particle is not stored, so nothing was learned and the answer is false.
    EXPECT_FALSE(LearnWritten(user, &ja, U"は", U"", true));
    // Without a dictionary the composition is one word; a Latin word as it is.
    UserWords plain;
    EXPECT_TRUE(LearnWritten(plain, nullptr, U"ぬぬぬ", U"", true));
    EXPECT_TRUE(LearnWritten(plain, nullptr, U"good", U"very", false));
    EXPECT_EQ(plain.Complete(EncodeUtf8(U"ぬ"), 3), std::vector<std::string>{EncodeUtf8(U"ぬぬぬ")});
    EXPECT_EQ(plain.Next("very", 3), std::vector<std::string>{"good"});
}

// A word typed in full is never offered, so the lookups leave off the last letter, as in onc for
// once.
TEST(UserWordsTest, ForgetsTheOldestRarestBeyondTheLimit) {
    UserWords user;
    for (int i = 0; i < 5; ++i) user.Learn("often", "");
    user.Learn("once", "");
    // Fills the store exactly to its limit with words that differ; none has a word before it, so
    // no pairs are added.
    for (std::size_t i = 0; user.Entries() < UserWords::kMaxEntries; ++i) user.Learn("w" + std::to_string(i), "");
    EXPECT_EQ(user.Complete("onc", 1), std::vector<std::string>{"once"});
    // One word too many, so one entry has to go. Both often and once are older than the filler
    // words, but often was written five times.
    user.Learn("newest", "");
    EXPECT_EQ(user.Entries(), UserWords::kMaxEntries);
    EXPECT_EQ(user.Complete("onc", 1), std::vector<std::string>{});  // old and written once
    EXPECT_EQ(user.Complete("ofte", 1), std::vector<std::string>{"often"});  // older, but often
    EXPECT_EQ(user.Complete("newes", 1), std::vector<std::string>{"newest"});
}

// A word's count halves with every 1,000 words learned since it was last
// written: four times 2,000 words ago ranks below twice just now.
TEST(UserWordsTest, RecentWordsRankAboveOldOnesWrittenMoreOften) {
    UserWords user;
    for (int i = 0; i < 4; ++i) user.Learn("alpha", "");
    // Repeating a single word moves the clock on by 2,000 while adding just one entry, so nothing
    // is pushed out. The count of alpha is halved twice, from 4 to 1, and falls below the 2 of
    // alpine.
    for (int i = 0; i < 2000; ++i) user.Learn("filler", "");
    for (int i = 0; i < 2; ++i) user.Learn("alpine", "");
    EXPECT_EQ(user.Complete("alp", 2), (std::vector<std::string>{"alpine", "alpha"}));
}

TEST(UserWordsTest, ReadsBackWhatItWrites) {
    UserWords user;
    user.Learn("Hello", "");
    user.Learn("world", "Hello");
    user.Learn("かんじ", "");
    // Starts as false, so that a true afterwards must come from Parse.
    bool sound = false;
    const UserWords back = UserWords::Parse(user.Serialize(), sound);
    EXPECT_TRUE(sound);
    EXPECT_EQ(back.Serialize(), user.Serialize());
    // The clock counts the words learned, here three, and has to survive the file because the age
    // of each word is measured against it.
    EXPECT_EQ(back.Clock(), 3u);
    // The lookup ignores case, while the word comes back with the capital it was written with.
    EXPECT_EQ(back.Next("hello", 5), std::vector<std::string>{"world"});
    EXPECT_EQ(back.Complete("he", 5), std::vector<std::string>{"Hello"});
}

// Reading stops at the first unsound line and keeps what came before it. After the bad count of ac
// the sound line of ad is not read either, so only ab is left. An empty text is sound, and so is
// one without a clock line, as the CRLF case shows.
TEST(UserWordsTest, ReadsADamagedFileAsFarAsItIsSound) {
    const std::string header = "scankeys-user-words 1\nclock\t9\n";
    const struct {
        std::string what, text;
        bool sound;
        std::vector<std::string> words;  // completions of "a"
    } cases[] = {
        {"sound", header + "w\t2\t9\tab\nw\t1\t3\tac\n", true, {"ab", "ac"}},
        {"CRLF", "scankeys-user-words 1\r\nw\t2\t9\tab\r\n", true, {"ab"}},
        {"empty", "", true, {}},
        {"no header", "w\t2\t9\tab\n", false, {}},
        {"a bad count stops it", header + "w\t2\t9\tab\nw\tx\t3\tac\nw\t1\t3\tad\n", false, {"ab"}},
        {"a zero count", header + "w\t0\t9\tab\n", false, {}},
        {"a cut line", header + "w\t2\t9\tab\nw\t1\t", false, {"ab"}},
        {"bytes that are not UTF-8", header + "w\t2\t9\tab\nw\t1\t3\ta\xff\n", false, {"ab"}},
        {"an unknown kind", header + "w\t2\t9\tab\nq\t1\t3\tac\n", false, {"ab"}},
        {"a word too long", header + "w\t1\t3\ta" + std::string(200, 'x') + "\n", false, {}},
    };
    for (const auto& c : cases) {
        // Set to the opposite of what is expected, so the check fails if Parse leaves it
        // untouched.
        bool sound = !c.sound;
        const UserWords user = UserWords::Parse(c.text, sound);
        EXPECT_EQ(sound, c.sound) << c.what;
        EXPECT_EQ(user.Complete("a", 5), c.words) << c.what;
    }
}

TEST(UserWordsTest, AHugeFileKeepsTheBestWithinTheLimit) {
    std::string text = "scankeys-user-words 1\nclock\t100000\n";
    // All words have the same count and differ only in when they were last written, so age alone
    // decides which of them stay.
    for (int i = 0; i < 100000; ++i) text += "w\t1\t" + std::to_string(i) + "\tw" + std::to_string(i) + "\n";
    bool sound = false;
    const UserWords user = UserWords::Parse(text, sound);
    EXPECT_TRUE(sound);
    EXPECT_EQ(user.Entries(), UserWords::kMaxEntries);
    EXPECT_EQ(user.Complete("w99999", 1), std::vector<std::string>{});  // typed in full
    EXPECT_EQ(user.Complete("w9999", 1).size(), 1u);                    // the newest are kept
    // Would be completed to w12340 up to w12349, all among the oldest eighth of the words. Twenty
    // are asked for, so a single one kept would show.
    EXPECT_EQ(user.Complete("w1234", 20), std::vector<std::string>{});   // the oldest went
}

TEST(UserWordsTest, LoadsAMissingOrOversizedFileAsNothing) {
    testing::TempDir dir;
    bool whole = false;
    // A missing file is the normal state before the first save: no words, and whole is true.
    EXPECT_EQ(LoadUserWords(dir.File("user-words.txt"), whole).Entries(), 0u);
    EXPECT_TRUE(whole);
    // The header comes on top of as many bytes as the limit allows, so the file is too long by the
    // length of the header. It yields no words at all, and whole is false to tell that from an
    // empty store.
    dir.Write("big.txt", "scankeys-user-words 1\n" + std::string(kMaxUserWordsFileBytes, 'x'));
    EXPECT_EQ(LoadUserWords(dir.File("big.txt"), whole).Entries(), 0u);
    EXPECT_FALSE(whole);
    dir.Write("ok.txt", "scankeys-user-words 1\nw\t1\t1\tabc\n");
    EXPECT_EQ(LoadUserWords(dir.File("ok.txt"), whole).Entries(), 1u);
    // The flag was left false by the load before, so this shows that a good file sets it again.
    EXPECT_TRUE(whole);
}

}  // namespace
}  // namespace scankeys
