// The Japanese IME's romaji input as the core models it: what keys make,
// row by row, and the way back from kana to keys.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "scan/scan_key.h"
#include "text/ime_romaji.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

// These keys reach ImeComposition::Key by their code: the tests want the key itself, not a
// character that KeyTyping would look up.
constexpr std::uint8_t kHankakuZenkaku = 0x19, kBackSpace = 0x08, kEscape = 0x1B, kF7 = 0x76, kLeft = 0x25;

// The result is dereferenced without a check, so pass only text that decodes, such as the literals
// below.
std::u32string U32(const std::string& utf8) { return *DecodeTypingText(utf8); }

// The key of the 109 keyboard that types the character with the IME off,
// Shift or not (the number pad left out).
std::pair<std::uint8_t, bool> KeyTyping(char c) {
    // Unshifted keys are tried first and codes upwards, so a character that several keys give
    // comes back as the lowest plain key, and with Shift only when no plain key has it.
    for (bool shift : {false, true})
        for (int vk = 0x08; vk <= 0xE2; ++vk)
            if ((vk < 0x60 || vk > 0x6F) && CharOfKey(static_cast<std::uint8_t>(vk), shift) == static_cast<char32_t>(c))
                return {static_cast<std::uint8_t>(vk), shift};
    // ADD_FAILURE marks the test as failed but does not leave it, so the caller still gets a pair,
    // key 0 without Shift, and goes on with it.
    ADD_FAILURE() << "no key types " << c;
    return {0, false};
}

// The keys that type `typed` with the IME off, sent through the IME from on.
struct Typed {
    // Turns false at the first key the IME refuses; the keys after it are not sent.
    bool ok = true;
    // Kana arrive here as soon as they are spelled, before Enter confirms them: "ka" alone gives
    // か, and in "ka\n\n" the first Enter adds nothing and the second adds the line end.
    std::u32string made;
    // The state after the last key. Handing it to another Type call goes on from there.
    ImeComposition ime = ImeComposition::On();
};
// `from` is taken by value, so the caller's composition stays as it was, and `made` starts empty:
// going on from an earlier state returns only the text of the new keys.
Typed Type(const std::string& typed, ImeComposition from = ImeComposition::On()) {
    Typed result;
    result.ime = from;
    for (char c : typed) {
        const auto [vk, shift] = KeyTyping(c);
        // Key appends to `made` across calls, and its false means that the key makes no text in
        // this state.
        if (!result.ime.Key(vk, shift, result.made)) {
            result.ok = false;
            break;
        }
    }
    return result;
}

// The defaults let a row give just name, keys and text when the keys are accepted and no letter is
// left waiting.
struct RomajiCase {
    const char* name;
    const char* typed;    // as the keys type it with the IME off
    const char* made;     // UTF-8
    // Letters typed that spell no kana yet: "kk" makes っ from the first k and leaves the second
    // here.
    const char* pending = "";
    bool ok = true;
};

// Written from the IME's table, not from the model's.
const RomajiCase kCases[] = {
    {"vowels", "aiueo", "あいうえお"},
    {"consonant and vowel", "kasatanahamayarawa", "かさたなはまやらわ"},
    {"voiced", "gazadabapa", "がざだばぱ"},
    {"shi", "shi", "し"}, {"si", "si", "し"}, {"chi", "chi", "ち"}, {"ti", "ti", "ち"},
    {"tsu", "tsu", "つ"}, {"tu", "tu", "つ"}, {"fu", "fu", "ふ"}, {"hu", "hu", "ふ"},
    {"ji", "ji", "じ"}, {"zi", "zi", "じ"}, {"di", "di", "ぢ"}, {"du", "du", "づ"},
    {"kya", "kyakyukyo", "きゃきゅきょ"},
    {"sha", "shashushesho", "しゃしゅしぇしょ"}, {"sya", "syasyusyo", "しゃしゅしょ"},
    {"cha", "chachuchecho", "ちゃちゅちぇちょ"}, {"tya", "tyatyutyo", "ちゃちゅちょ"}, {"cya", "cyacyucyo", "ちゃちゅちょ"},
    {"ja", "jajujejo", "じゃじゅじぇじょ"}, {"jya", "jyajyujyo", "じゃじゅじょ"}, {"zya", "zyazyuzyo", "じゃじゅじょ"},
    {"nya", "nyanyunyo", "にゃにゅにょ"}, {"hya", "hyahyuhyo", "ひゃひゅひょ"}, {"mya", "myamyumyo", "みゃみゅみょ"},
    {"rya", "ryaryuryo", "りゃりゅりょ"}, {"gya", "gyagyugyo", "ぎゃぎゅぎょ"}, {"bya", "byabyubyo", "びゃびゅびょ"},
    {"pya", "pyapyupyo", "ぴゃぴゅぴょ"}, {"dya", "dyadyudyo", "ぢゃぢゅぢょ"},
    {"fa", "fafifefo", "ふぁふぃふぇふぉ"}, {"va", "vavivuvevo", "ゔぁゔぃゔゔぇゔぉ"},
    {"thi", "thi", "てぃ"}, {"dhi", "dhi", "でぃ"}, {"twu", "twu", "とぅ"},
    {"wi we wo", "wiwewo", "うぃうぇを"},
    {"small vowels", "xaxixuxexolalilulelo", "ぁぃぅぇぉぁぃぅぇぉ"},
    {"small tsu", "xtultuxtsultsu", "っっっっ"},
    {"small ya yu yo", "xyaxyuxyolyalyulyo", "ゃゅょゃゅょ"},
    {"small wa ka ke", "xwaxkaxke", "ゎゕゖ"},
    {"doubled consonant", "kitte", "きって"}, {"doubled before a pair", "kkya", "っきゃ"},
    {"doubled ch", "macchi", "まっち"}, {"doubled s of shi", "zasshi", "ざっし"},
    {"doubled then pending", "kk", "っ", "k"},
    {"nn", "nn", "ん"}, {"n before a vowel is na", "kana", "かな"}, {"nn before a vowel", "kanni", "かんい"},
    {"n before y is nya", "konya", "こにゃ"}, {"nn before y", "konnya", "こんや"},
    {"n before a consonant", "kanji", "かんじ"}, {"nn is ん at once", "onna", "おんあ"},
    {"n, then nn before a vowel", "onnna", "おんな"},
    {"a final n waits", "kan", "か", "n"}, {"a final n confirmed", "kan\n", "かん"},
    {"a final n converted", "kan ", "かん"},
    {"punctuation", "-,./[]?!", "ー、。・「」？！"},
    {"n before punctuation", "n,", "ん、"},
    {"digits and other symbols full width", "1@", "１＠"},
    {"romaji that spells nothing", "kt", "", "", false},
    {"a letter left before punctuation", "k.", "", "", false},
    {"no doubled n", "xx", "", "", false},
    {"pending", "ky", "", "ky"}, {"pending three", "xts", "", "xts"},
    {"an upper-case letter", "A", "", "", false},
    {"Enter with nothing composed", "\n", "\n"}, {"Enter confirms, then a line", "ka\n\n", "か\n"},
    {"Space with nothing composed", " ", "\u3000"},
    {"Tab with nothing composed", "\t", "\t"}, {"Tab while composing", "ka\t", "か", "", false},
};

class RomajiTest : public ::testing::TestWithParam<RomajiCase> {};

TEST_P(RomajiTest, KeysMakeWhatTheImeMakes) {
    const RomajiCase& c = GetParam();
    const Typed typed = Type(c.typed);
    EXPECT_EQ(typed.ok, c.ok);
    // For a refused spelling only the refusal is compared; `made` and `pending` of such a row are
    // not looked at.
    if (!c.ok) return;
    EXPECT_EQ(EncodeUtf8(typed.made), c.made);
    EXPECT_EQ(typed.ime.Pending(), c.pending);
}

// GoogleTest wants parameter names of letters, digits and underscores, each once in the suite, so
// the case names must still differ after CaseName has made them fit.
INSTANTIATE_TEST_SUITE_P(Ime, RomajiTest, ::testing::ValuesIn(kCases), testing::CaseName<RomajiCase>);

// Every row of the model's table, typed alone, makes its kana at once:
// no row is cut short by another that it starts with.
TEST(RomajiRows, EachRowTypedAloneMakesItsKana) {
    // Without a floor, the loop below would pass on an empty or truncated table.
    EXPECT_GE(RomajiRows().size(), 250u);
    for (const RomajiRow& row : RomajiRows()) {
        const Typed typed = Type(std::string(row.romaji));
        EXPECT_TRUE(typed.ok) << row.romaji;
        EXPECT_EQ(typed.made, row.kana) << row.romaji;
        // This also keeps a lone n from being a row: it waits for the next key, as "kan" does with
        // か made and "n" pending.
        EXPECT_EQ(typed.ime.Pending(), "") << row.romaji;
    }
}

TEST(RomajiRows, EachSymbolRowIsMadeOfItsKey) {
    for (const ImeSymbolRow& row : ImeSymbolRows()) {
        // Each symbol starts from a fresh composition, because a letter left waiting can make the
        // IME refuse it, as in "k.".
        const Typed typed = Type(std::string(1, row.ascii));
        EXPECT_EQ(typed.made, std::u32string(1, row.made)) << row.ascii;
    }
}

TEST(ImeComposition, HankakuZenkakuTurnsTheImeOffConfirmingAndOnAgain) {
    // Ends with n pending on purpose, so that switching off has to finish it as ん.
    Typed typed = Type("kan");
    ASSERT_TRUE(typed.ime.Key(kHankakuZenkaku, false, typed.made));
    EXPECT_FALSE(typed.ime.IsOn());
    EXPECT_EQ(typed.made, U"かん");
    // Goes on from the switched-off state, where the same characters come out as typed and not as
    // か、ー.
    const Typed off = Type("ka,-", typed.ime);
    EXPECT_EQ(off.made, U"ka,-");
    EXPECT_FALSE(off.ime.Composing());
    ImeComposition on = off.ime;
    std::u32string made;
    ASSERT_TRUE(on.Key(kHankakuZenkaku, false, made));
    EXPECT_EQ(Type("ka", on).made, U"か");
    // Turned off in the middle of a spelling, the letter would stay.
    Typed stuck = Type("k");
    EXPECT_FALSE(stuck.ime.Key(kHankakuZenkaku, false, stuck.made));
}

TEST(ImeComposition, KeysThatEditOrMoveAreNoText) {
    for (std::uint8_t key : {kBackSpace, kEscape, kF7, kLeft, std::uint8_t{0x61} /* the number pad's 1 */}) {
        // Each key is tried with nothing composed and with か composed, since what a key does may
        // depend on that, as Enter and Space show.
        for (const char* before : {"", "ka"}) {
            Typed typed = Type(before);
            // The cast prints the code as a number; a std::uint8_t would be streamed as a
            // character.
            EXPECT_FALSE(typed.ime.Key(key, false, typed.made)) << int(key) << " after \"" << before << '"';
        }
    }
}

TEST(ImeComposition, TheKeyTellsEveryStateApart) {
    const std::vector<std::pair<const char*, ImeComposition>> states = {
        {"on", ImeComposition::On()}, {"off", ImeComposition()},   {"k", Type("k").ime},
        {"ky", Type("ky").ime},       {"n", Type("n").ime},        {"composing", Type("ka").ime},
    };
    // Every state is paired with every other and with itself, so equal keys are demanded on the
    // diagonal and different ones elsewhere.
    for (std::size_t a = 0; a < states.size(); ++a) {
        for (std::size_t b = 0; b < states.size(); ++b) {
            std::string keyA, keyB;
            {
                KeyWriter writerA(keyA), writerB(keyB);
                ImeComposition::KeyFields(states[a].second, writerA);
                ImeComposition::KeyFields(states[b].second, writerB);
            }
            EXPECT_EQ(keyA == keyB, a == b) << states[a].first << " / " << states[b].first;
            // Made again from its key, a composition is the one it was.
            ImeComposition restored;
            KeyReader reader(keyA, 0);
            // KeyFields runs both ways: with a KeyWriter it puts the state into the key, with a
            // KeyReader it sets the state from it. `restored` starts switched off, so whatever
            // differs from that has to come out of the key.
            ImeComposition::KeyFields(restored, reader);
            EXPECT_EQ(restored, states[a].second) << states[a].first;
            EXPECT_EQ(states[a].second == states[b].second, a == b) << states[a].first << " / " << states[b].first;
        }
    }
    EXPECT_EQ(Type("ka\n").ime, ImeComposition::On()) << "confirmed, as fresh";
    EXPECT_LE(sizeof(ImeComposition), 8u);
}

TEST(ImeTypedText, ShiftIsFollowedAsItGoesDownAndUp) {
    ImeTypedText typed;
    // K and A make か; / under Shift makes ？, and after Shift is released the same key makes ・.
    // Releasing Shift later would change the last character.
    for (auto [key, down] : std::initializer_list<std::pair<std::uint8_t, bool>>{
             {0x4B, true}, {0x4B, false}, {0x41, true}, {0x41, false}, {0x10, true}, {0xBF, true}, {0xBF, false},
             {0x10, false}, {0xBF, true}, {0xBF, false}})
        typed.Key(key, down);
    EXPECT_EQ(typed.Text(), std::optional<std::u32string>(U"か？・"));
    typed.Key(0x10, true);
    typed.Key(0x41, true);  // Shift+A: no kana
    // One key without a text voids the whole answer: the か？・ made before it is not returned
    // either.
    EXPECT_EQ(typed.Text(), std::nullopt);
}

struct ReverseCase {
    const char* kana;
    const char* romaji;  // the shortest spelling
};

// Some rows also fix the choice between spellings of equal length: っ could be "ltu" as well as
// "xtu". A small tsu is spelled out where doubling cannot make it: before a vowel, at the end, and
// before ん, because "nn" is already ん.
const ReverseCase kReverse[] = {
    {"かな", "kana"},       {"しち", "siti"},       {"きって", "kitte"},     {"まっちゃ", "mattya"},
    {"しんぶん", "sinnbunn"}, {"じゃ", "ja"},        {"てぃ", "thi"},         {"っ", "xtu"},
    {"っあ", "xtua"},       {"っん", "xtunn"},      {"ー、。・「」", "-,./[]"}, {"ゔ", "vu"},
    {"を", "wo"},           {"ゃ", "xya"},          {"ぁっ", "xaxtu"},       {"いぇ", "ye"},
};

TEST(RomajiFor, TheShortestSpellingDoublingForSmallTsuAndNnForN) {
    for (const ReverseCase& c : kReverse) EXPECT_EQ(RomajiFor(U32(c.kana)), std::optional<std::string>(c.romaji)) << c.kana;
    EXPECT_EQ(RomajiFor(U"漢"), std::nullopt);
    EXPECT_EQ(RomajiFor(U"a"), std::nullopt);
}

// The way back, then forth: every kana of the table and some words come out
// of their own keys.
TEST(KeysFor, TheKeysMakeTheKanaThroughTheIme) {
    std::vector<std::u32string> texts;
    for (const RomajiRow& row : RomajiRows()) texts.emplace_back(row.kana);
    // The words test joins between kana. かんい needs "kanni", since "kani" would make かに, and ほんや
    // needs "honnya", since "honya" would make ほにゃ.
    for (const char* word : {"がっこう", "きって", "しんぶん", "かんい", "ほんや", "っ", "ー、。", "ぱっぴゅ", "ふぁっふぃ"})
        texts.push_back(U32(word));
    for (const std::u32string& text : texts) {
        const auto keys = KeysFor(text);
        // A fatal check, because the keys are dereferenced below.
        ASSERT_TRUE(keys) << EncodeUtf8(text);
        ImeTypedText typed;
        for (std::uint8_t key : *keys) {
            typed.Key(key, true);
            typed.Key(key, false);
        }
        EXPECT_EQ(typed.Text(), std::optional<std::u32string>(text)) << EncodeUtf8(text);
        // A letter still waiting would run into whatever is typed next, so the keys must leave
        // none.
        EXPECT_EQ(typed.Composition().Pending(), "") << EncodeUtf8(text);
    }
    EXPECT_EQ(KeysFor(U"？"), std::nullopt) << "Shift+/ is no key of its own";
}

TEST(AsHiragana, KatakanaAsHiraganaAndTheRestAsItIs) {
    // Most pairs lie 0x60 apart, as カ U+30AB and か U+304B. ー U+30FC must stay: the same step would
    // turn it into another mark, U+309C.
    const std::pair<char32_t, char32_t> cases[] = {
        {U'カ', U'か'}, {U'ァ', U'ぁ'}, {U'ッ', U'っ'}, {U'ン', U'ん'}, {U'ヴ', U'ゔ'}, {U'ヵ', U'ゕ'},
        {U'ヶ', U'ゖ'}, {U'ー', U'ー'}, {U'あ', U'あ'}, {U'a', U'a'},   {U'漢', U'漢'},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(AsHiragana(in), out) << EncodeUtf8(std::u32string(1, in));
    // Katakana, full-width signs and the wide space count as made by the IME; plain ASCII and
    // kanji do not.
    for (char32_t c : std::u32string_view(U"あア、ー「１\u3000")) EXPECT_TRUE(MadeByIme(c)) << EncodeUtf8(std::u32string(1, c));
    for (char32_t c : std::u32string_view(U"a1,漢")) EXPECT_FALSE(MadeByIme(c)) << EncodeUtf8(std::u32string(1, c));
}

}  // namespace
}  // namespace scankeys
