/*
 * Follows romaji typing key by key as the Japanese IME would, and works back from kana to the keys
 * that make it. ImeComposition::Key turns a virtual key into a character through CharOfKey, sends
 * letters to Letter and appends finished kana to the caller's string, holding back only romaji
 * that is still incomplete. TypeKey and SwitchIme wrap that state for callers that need to know
 * what a key did, ImeTypedText for a stream of key events. RomajiFor and KeysFor read the same
 * tables the other way, so a changed row changes both directions.
 */
#include "text/ime_romaji.h"

#include <algorithm>

#include "text/key_names.h"
#include "text/keyboard_jp109.h"

namespace scankeys {
namespace {

// Both kana also have rows below (nn, xn, xtu), but a single n and a doubled consonant depend on
// the letter that follows, so Letter makes them by rule.
constexpr char32_t kSmallTsu = U'っ', kN = U'ん';

// The rows in the IME's order; among spellings of one kana the earlier of
// two of a length is the one RomajiFor gives.
constexpr RomajiRow kRows[] = {
    // Vowels, and their other spellings.
    {"a", U"あ"}, {"i", U"い"}, {"u", U"う"}, {"e", U"え"}, {"o", U"お"},
    {"yi", U"い"}, {"wu", U"う"}, {"whu", U"う"}, {"ye", U"いぇ"},
    // Small vowels with x or l.
    {"xa", U"ぁ"}, {"xi", U"ぃ"}, {"xu", U"ぅ"}, {"xe", U"ぇ"}, {"xo", U"ぉ"},
    {"la", U"ぁ"}, {"li", U"ぃ"}, {"lu", U"ぅ"}, {"le", U"ぇ"}, {"lo", U"ぉ"},
    {"xyi", U"ぃ"}, {"xye", U"ぇ"}, {"lyi", U"ぃ"}, {"lye", U"ぇ"},
    // W.
    {"wa", U"わ"}, {"wi", U"うぃ"}, {"we", U"うぇ"}, {"wo", U"を"},
    {"wha", U"うぁ"}, {"whi", U"うぃ"}, {"whe", U"うぇ"}, {"who", U"うぉ"},
    {"wyi", U"ゐ"}, {"wye", U"ゑ"},
    {"xwa", U"ゎ"}, {"lwa", U"ゎ"},
    // K, G, Q.
    {"ka", U"か"}, {"ki", U"き"}, {"ku", U"く"}, {"ke", U"け"}, {"ko", U"こ"},
    {"ca", U"か"}, {"cu", U"く"}, {"co", U"こ"}, {"qu", U"く"},
    {"kya", U"きゃ"}, {"kyi", U"きぃ"}, {"kyu", U"きゅ"}, {"kye", U"きぇ"}, {"kyo", U"きょ"},
    {"qa", U"くぁ"}, {"qi", U"くぃ"}, {"qe", U"くぇ"}, {"qo", U"くぉ"},
    {"kwa", U"くぁ"}, {"qwa", U"くぁ"}, {"qwi", U"くぃ"}, {"qwu", U"くぅ"}, {"qwe", U"くぇ"}, {"qwo", U"くぉ"},
    {"qya", U"くゃ"}, {"qyu", U"くゅ"}, {"qyo", U"くょ"},
    {"xka", U"ゕ"}, {"xke", U"ゖ"}, {"lka", U"ゕ"}, {"lke", U"ゖ"},
    {"ga", U"が"}, {"gi", U"ぎ"}, {"gu", U"ぐ"}, {"ge", U"げ"}, {"go", U"ご"},
    {"gya", U"ぎゃ"}, {"gyi", U"ぎぃ"}, {"gyu", U"ぎゅ"}, {"gye", U"ぎぇ"}, {"gyo", U"ぎょ"},
    {"gwa", U"ぐぁ"}, {"gwi", U"ぐぃ"}, {"gwu", U"ぐぅ"}, {"gwe", U"ぐぇ"}, {"gwo", U"ぐぉ"},
    // S, Z, J.
    {"sa", U"さ"}, {"si", U"し"}, {"su", U"す"}, {"se", U"せ"}, {"so", U"そ"},
    {"ci", U"し"}, {"ce", U"せ"}, {"shi", U"し"},
    {"sya", U"しゃ"}, {"syi", U"しぃ"}, {"syu", U"しゅ"}, {"sye", U"しぇ"}, {"syo", U"しょ"},
    {"sha", U"しゃ"}, {"shu", U"しゅ"}, {"she", U"しぇ"}, {"sho", U"しょ"},
    {"swa", U"すぁ"}, {"swi", U"すぃ"}, {"swu", U"すぅ"}, {"swe", U"すぇ"}, {"swo", U"すぉ"},
    {"za", U"ざ"}, {"zi", U"じ"}, {"zu", U"ず"}, {"ze", U"ぜ"}, {"zo", U"ぞ"}, {"ji", U"じ"},
    {"ja", U"じゃ"}, {"ju", U"じゅ"}, {"je", U"じぇ"}, {"jo", U"じょ"},
    {"zya", U"じゃ"}, {"zyi", U"じぃ"}, {"zyu", U"じゅ"}, {"zye", U"じぇ"}, {"zyo", U"じょ"},
    {"jya", U"じゃ"}, {"jyi", U"じぃ"}, {"jyu", U"じゅ"}, {"jye", U"じぇ"}, {"jyo", U"じょ"},
    // T, C, D.
    {"ta", U"た"}, {"ti", U"ち"}, {"tu", U"つ"}, {"te", U"て"}, {"to", U"と"},
    {"chi", U"ち"}, {"tsu", U"つ"},
    {"xtu", U"っ"}, {"ltu", U"っ"}, {"xtsu", U"っ"}, {"ltsu", U"っ"},
    {"tya", U"ちゃ"}, {"tyi", U"ちぃ"}, {"tyu", U"ちゅ"}, {"tye", U"ちぇ"}, {"tyo", U"ちょ"},
    {"cya", U"ちゃ"}, {"cyi", U"ちぃ"}, {"cyu", U"ちゅ"}, {"cye", U"ちぇ"}, {"cyo", U"ちょ"},
    {"cha", U"ちゃ"}, {"chu", U"ちゅ"}, {"che", U"ちぇ"}, {"cho", U"ちょ"},
    {"tsa", U"つぁ"}, {"tsi", U"つぃ"}, {"tse", U"つぇ"}, {"tso", U"つぉ"},
    {"tha", U"てゃ"}, {"thi", U"てぃ"}, {"thu", U"てゅ"}, {"the", U"てぇ"}, {"tho", U"てょ"},
    {"twa", U"とぁ"}, {"twi", U"とぃ"}, {"twu", U"とぅ"}, {"twe", U"とぇ"}, {"two", U"とぉ"},
    {"da", U"だ"}, {"di", U"ぢ"}, {"du", U"づ"}, {"de", U"で"}, {"do", U"ど"},
    {"dya", U"ぢゃ"}, {"dyi", U"ぢぃ"}, {"dyu", U"ぢゅ"}, {"dye", U"ぢぇ"}, {"dyo", U"ぢょ"},
    {"dha", U"でゃ"}, {"dhi", U"でぃ"}, {"dhu", U"でゅ"}, {"dhe", U"でぇ"}, {"dho", U"でょ"},
    {"dwa", U"どぁ"}, {"dwi", U"どぃ"}, {"dwu", U"どぅ"}, {"dwe", U"どぇ"}, {"dwo", U"どぉ"},
    // N.
    {"na", U"な"}, {"ni", U"に"}, {"nu", U"ぬ"}, {"ne", U"ね"}, {"no", U"の"},
    {"nya", U"にゃ"}, {"nyi", U"にぃ"}, {"nyu", U"にゅ"}, {"nye", U"にぇ"}, {"nyo", U"にょ"},
    {"nn", U"ん"}, {"xn", U"ん"},
    // H, F, B, P, V.
    {"ha", U"は"}, {"hi", U"ひ"}, {"hu", U"ふ"}, {"he", U"へ"}, {"ho", U"ほ"}, {"fu", U"ふ"},
    {"hya", U"ひゃ"}, {"hyi", U"ひぃ"}, {"hyu", U"ひゅ"}, {"hye", U"ひぇ"}, {"hyo", U"ひょ"},
    {"fa", U"ふぁ"}, {"fi", U"ふぃ"}, {"fe", U"ふぇ"}, {"fo", U"ふぉ"},
    {"fwa", U"ふぁ"}, {"fwi", U"ふぃ"}, {"fwu", U"ふぅ"}, {"fwe", U"ふぇ"}, {"fwo", U"ふぉ"},
    {"fya", U"ふゃ"}, {"fyi", U"ふぃ"}, {"fyu", U"ふゅ"}, {"fye", U"ふぇ"}, {"fyo", U"ふょ"},
    {"hwa", U"ふぁ"}, {"hwi", U"ふぃ"}, {"hwe", U"ふぇ"}, {"hwo", U"ふぉ"},
    {"ba", U"ば"}, {"bi", U"び"}, {"bu", U"ぶ"}, {"be", U"べ"}, {"bo", U"ぼ"},
    {"bya", U"びゃ"}, {"byi", U"びぃ"}, {"byu", U"びゅ"}, {"bye", U"びぇ"}, {"byo", U"びょ"},
    {"pa", U"ぱ"}, {"pi", U"ぴ"}, {"pu", U"ぷ"}, {"pe", U"ぺ"}, {"po", U"ぽ"},
    {"pya", U"ぴゃ"}, {"pyi", U"ぴぃ"}, {"pyu", U"ぴゅ"}, {"pye", U"ぴぇ"}, {"pyo", U"ぴょ"},
    {"vu", U"ゔ"}, {"va", U"ゔぁ"}, {"vi", U"ゔぃ"}, {"ve", U"ゔぇ"}, {"vo", U"ゔぉ"},
    {"vya", U"ゔゃ"}, {"vyi", U"ゔぃ"}, {"vyu", U"ゔゅ"}, {"vye", U"ゔぇ"}, {"vyo", U"ゔょ"},
    // M, Y, R.
    {"ma", U"ま"}, {"mi", U"み"}, {"mu", U"む"}, {"me", U"め"}, {"mo", U"も"},
    {"mya", U"みゃ"}, {"myi", U"みぃ"}, {"myu", U"みゅ"}, {"mye", U"みぇ"}, {"myo", U"みょ"},
    {"ya", U"や"}, {"yu", U"ゆ"}, {"yo", U"よ"},
    {"xya", U"ゃ"}, {"xyu", U"ゅ"}, {"xyo", U"ょ"}, {"lya", U"ゃ"}, {"lyu", U"ゅ"}, {"lyo", U"ょ"},
    {"ra", U"ら"}, {"ri", U"り"}, {"ru", U"る"}, {"re", U"れ"}, {"ro", U"ろ"},
    {"rya", U"りゃ"}, {"ryi", U"りぃ"}, {"ryu", U"りゅ"}, {"rye", U"りぇ"}, {"ryo", U"りょ"},
};

// A row here replaces the full-width form that Key works out first; RomajiFor reads the rows from
// made to ascii.
constexpr ImeSymbolRow kSymbols[] = {
    {'-', U'ー'}, {',', U'、'}, {'.', U'。'}, {'/', U'・'}, {'[', U'「'}, {']', U'」'}, {'?', U'？'}, {'!', U'！'},
};

// The spellings in byte order, for the lookups a key makes.
const std::vector<const RomajiRow*>& Sorted() {
    // Built once, on the first call; the pointers stay good because kRows has static storage.
    // kRows itself must keep its order, which breaks ties in Spelling.
    static const std::vector<const RomajiRow*> sorted = [] {
        std::vector<const RomajiRow*> rows;
        for (const RomajiRow& row : kRows) rows.push_back(&row);
        std::sort(rows.begin(), rows.end(), [](const RomajiRow* a, const RomajiRow* b) { return a->romaji < b->romaji; });
        return rows;
    }();
    return sorted;
}

// The row spelt exactly so, or null; `longer` tells whether some row
// starts with the spelling and goes on.
const RomajiRow* Lookup(std::string_view romaji, bool& longer) {
    // Byte order puts the spellings that start with romaji in one run, directly after romaji
    // itself, so a look at one more row settles longer. For "ky" the search stops at "kya": no
    // exact row, but longer is true.
    const auto& rows = Sorted();
    auto it = std::lower_bound(rows.begin(), rows.end(), romaji,
                               [](const RomajiRow* row, std::string_view r) { return row->romaji < r; });
    const RomajiRow* exact = nullptr;
    if (it != rows.end() && (*it)->romaji == romaji) exact = *it++;
    longer = it != rows.end() && (*it)->romaji.starts_with(romaji);
    return exact;
}

// A consonant whose doubling makes っ (n is ん's; x and l make small kana).
bool Doubles(char letter) {
    return letter >= 'a' && letter <= 'z' && std::string_view("aeiounxl").find(letter) == std::string_view::npos;
}

// The number pad, which the IME may type as it likes: not followed.
bool NumberPad(std::uint8_t vk) { return vk >= kVkNumpad0 && vk <= kVkDivide; }

}  // namespace

std::span<const RomajiRow> RomajiRows() { return kRows; }
std::span<const ImeSymbolRow> ImeSymbolRows() { return kSymbols; }

ImeComposition ImeComposition::On() {
    ImeComposition on;
    on.on_ = true;
    return on;
}

// romaji must have at most kMaxPending letters, which Letter checks, and must not be a view of
// pending_ itself. The tail is zeroed because operator== and KeyFields read the whole array: an
// old letter left there would make equal states differ.
void ImeComposition::SetPending(std::string_view romaji) {
    std::copy(romaji.begin(), romaji.end(), pending_.begin());
    std::fill(pending_.begin() + static_cast<std::ptrdiff_t>(romaji.size()), pending_.end(), '\0');
    length_ = static_cast<std::uint8_t>(romaji.size());
}

// Nothing pending counts as success, so callers need not ask first. A pending "n" becomes ん; a
// pending "k" or "ny" gives false with nothing changed.
bool ImeComposition::EndRomaji(std::u32string& made) {
    if (length_ == 0) return true;
    if (Pending() != "n") return false;
    made += kN;
    composing_ = true;
    SetPending({});
    return true;
}

// Tries the pending letters plus the new one as a whole spelling, as the start of one, then by the
// rules for ん and っ. Typing k, y, a leaves "k", then "ky" pending, and makes きゃ at the third
// letter.
bool ImeComposition::Letter(char letter, std::u32string& made) {
    std::string romaji(Pending());
    romaji += letter;
    bool longer = false;
    // An exact row is taken at once, without a look at longer, because no spelling in kRows is the
    // start of another. A new row that broke this would leave the longer spelling impossible to
    // type.
    if (const RomajiRow* row = Lookup(romaji, longer)) {
        made += row->kana;
        composing_ = true;
        SetPending({});
        return true;
    }
    // The longest spellings have four letters (xtsu, ltsu), so an unfinished one fits pending_; a
    // longer row would need a larger kMaxPending.
    if (longer && romaji.size() <= kMaxPending) {
        SetPending(romaji);
        return true;
    }
    // For "n" then k, ん is made and k is tried again with nothing pending, so the call nests only
    // once. "na", "ny" and "nn" were taken by the lookup above.
    if (Pending() == "n") {  // ん before a consonant other than y
        made += kN;
        composing_ = true;
        SetPending({});
        return Letter(letter, made);
    }
    // For "k" then k, っ is made and one k stays, so "kka" gives っか.
    if (length_ == 1 && pending_[0] == letter && Doubles(letter)) {
        made += kSmallTsu;
        composing_ = true;
        return true;  // the second letter stays pending
    }
    return false;
}

bool ImeComposition::Confirm(std::u32string& made) {
    if (!EndRomaji(made)) return false;
    composing_ = false;
    return true;
}

bool ImeComposition::Key(std::uint8_t vk, bool shift, std::u32string& made) {
    if (vk == kVkKanji) {
        // Turning off confirms first, so an IME that is off holds no composition. With "k" pending
        // the key fails and the IME stays on.
        if (on_ && !Confirm(made)) return false;
        on_ = !on_;
        return true;
    }
    const std::optional<char32_t> c = CharOfKey(vk, shift);
    if (!c) return false;
    if (!on_) {
        made += *c;
        return true;
    }
    // Checked only after the IME-off case, where these keys type their plain characters.
    if (NumberPad(vk)) return false;
    if (*c >= U'a' && *c <= U'z') return Letter(static_cast<char>(*c), made);
    if (*c >= U'A' && *c <= U'Z') return false;
    switch (*c) {
        case U'\n':
            if (Composing()) return Confirm(made);
            made += U'\n';
            return true;
        case U' ':
            // EndRomaji and not Confirm: the composition stays open, so the next Enter confirms it
            // instead of making a line end.
            if (Composing()) return EndRomaji(made);  // converted: the reading stays what it was
            made += U'\u3000';
            return true;
        case U'\t':
            if (Composing()) return false;
            made += U'\t';
            return true;
        default: break;
    }
    // EndRomaji stands last, so a character refused by its range leaves the pending romaji alone.
    // "n" then "-" gives んー.
    if (*c <= 0x20 || *c >= 0x7F || !EndRomaji(made)) return false;
    // Full-width forms follow the order of ASCII: '1' is 0x31, so 0xFF01 + 0x10 = 0xFF11.
    char32_t symbol = 0xFF01 + (*c - 0x21);  // full width
    for (const ImeSymbolRow& row : kSymbols)
        if (static_cast<char32_t>(row.ascii) == *c) symbol = row.made;
    made += symbol;
    composing_ = true;
    return true;
}

// composing_ is left alone, since kana made earlier still keep the composition open. The freed
// place is zeroed for the same comparison that SetPending serves.
bool ImeComposition::TakeBackLetter() {
    if (length_ == 0) return false;
    pending_[--length_] = 0;
    return true;
}

// Key-up matters only for Shift. Once a key fails, text_ stays empty and later keys no longer
// reach the composition.
void ImeTypedText::Key(std::uint8_t vk, bool down) {
    if (IsShiftKey(vk)) {
        shift_ = down;
        return;
    }
    if (!down || !text_) return;
    if (!composition_.Key(vk, shift_, *text_)) text_.reset();
}

KeyStep TypeKey(ImeComposition& ime, std::uint8_t vk, bool shift) {
    KeyStep step;
    step.key = vk;
    step.wasOn = ime.IsOn();
    if (IsShiftKey(vk)) {
        // Shift and BS are sorted out before Key, which would refuse both as keys without a
        // character.
        step.kind = KeyStep::kModifier;
    } else if (vk == kVkBack) {
        step.kind = ime.TakeBackLetter() ? KeyStep::kLetterBack : KeyStep::kBack;
    } else {
        // Key runs on a copy because its value may not be read after a failure. ime then still
        // holds the state before the key, so Drop keeps the IME on or off as it was.
        ImeComposition next = ime;
        if (next.Key(vk, shift, step.made)) {
            ime = next;
        } else {
            step.kind = KeyStep::kNoText;
            step.made.clear();
            ime.Drop();
        }
    }
    step.isOn = ime.IsOn();
    return step;
}

KeyStep SwitchIme(ImeComposition& ime, bool on) {
    // 半/全 is a toggle, so it may be sent only when the state differs. An open composition is left
    // as it is here.
    if (ime.IsOn() == on) {
        KeyStep step;
        step.wasOn = step.isOn = on;
        return step;
    }
    KeyStep step = TypeKey(ime, kVkKanji, false);
    // The toggle fails only when pending romaji such as "k" cannot be confirmed. TypeKey has then
    // dropped it but left the IME as it was, so the state is set directly, and isOn, recorded
    // before that, is set again below.
    if (step.kind == KeyStep::kNoText) ime = on ? ImeComposition::On() : ImeComposition();
    step.key = 0;
    step.isOn = on;
    return step;
}

std::u32string EndRomajiAsLetters(ImeComposition& ime) {
    std::u32string letters;
    // Copied before Drop, because Pending is a view into ime. With no letters pending, an open
    // composition stays open.
    for (const char letter : ime.Pending()) letters += static_cast<char32_t>(letter);
    if (!letters.empty()) ime.Drop();
    return letters;
}

// The two blocks run in parallel, 0x60 apart: ア (U+30A2) becomes あ (U+3042). ー lies outside the
// range and stays.
char32_t AsHiragana(char32_t c) { return c >= U'ァ' && c <= U'ヶ' ? c - (U'ァ' - U'ぁ') : c; }

bool MadeByIme(char32_t c) { return (c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF01 && c <= 0xFF5E); }

namespace {

// The shortest spelling of exactly this kana, or nothing.
std::optional<std::string_view> Spelling(std::u32string_view kana) {
    // The strict comparison keeps the earlier row of equal length: し has si, ci and shi, and gives
    // "si".
    std::optional<std::string_view> best;
    for (const RomajiRow& row : kRows)
        if (row.kana == kana && (!best || row.romaji.size() < best->size())) best = row.romaji;
    return best;
}

}  // namespace

std::optional<std::string> RomajiFor(std::u32string_view kana) {
    // Each kana's spelling at its place; a pair's second kana has none.
    std::vector<std::string> spelt(kana.size());
    // Pairs are tried before single kana, so きゃ becomes "kya" and not "ki" with "xya". ん is always
    // "nn", because a single n would join a following vowel: んあ must not come out as な.
    for (std::size_t i = 0; i < kana.size();) {
        const char32_t c = kana[i];
        if (c == kN) {
            spelt[i++] = "nn";
        } else if (c == kSmallTsu) {
            ++i;  // spelt once what follows is
        } else if (const auto pair = i + 1 < kana.size() ? Spelling(kana.substr(i, 2)) : std::nullopt) {
            spelt[i] = *pair;
            i += 2;
        } else if (const auto one = Spelling(kana.substr(i, 1))) {
            spelt[i++] = *one;
        } else {
            for (const ImeSymbolRow& row : kSymbols)
                if (row.made == c) spelt[i] = std::string(1, row.ascii);
            // The reverse of the sum in Key: 0xFF11 gives '1'. What is still unspelt here, such as
            // a kanji or a katakana letter, makes the whole result nothing.
            if (spelt[i].empty() && c >= 0xFF01 && c <= 0xFF5E) spelt[i] = std::string(1, static_cast<char>(c - 0xFF01 + 0x21));
            if (spelt[i].empty()) return std::nullopt;
            ++i;
        }
    }
    std::string keys;
    for (std::size_t i = 0; i < kana.size(); ++i) {
        if (kana[i] == kSmallTsu) {
            // っ needs the spelling after it, hence this second pass: きって has "ki", "", "te" and
            // joins to "kitte". At the end of the text, or before another っ, next is empty and
            // "xtu" is used.
            const std::string& next = i + 1 < kana.size() ? spelt[i + 1] : spelt[i];
            keys += !next.empty() && Doubles(next[0]) ? next.substr(0, 1) : "xtu";
        }
        keys += spelt[i];
    }
    return keys;
}

std::optional<std::vector<std::uint8_t>> KeysFor(std::u32string_view kana) {
    const auto romaji = RomajiFor(kana);
    if (!romaji) return std::nullopt;
    std::vector<std::uint8_t> keys;
    for (char c : *romaji) {
        // The main keys, not the number pad's.
        std::optional<std::uint8_t> key;
        // The lowest matching key wins, tried without Shift: "kya" gives the keys K, Y, A. '?' and
        // '!' match no unshifted key, so a text with ？ or ！ gives nothing.
        for (int vk = kVkSpace; vk <= kVkBackslash && !key; ++vk)
            if (!NumberPad(static_cast<std::uint8_t>(vk)) && CharOfKey(static_cast<std::uint8_t>(vk), false) == static_cast<char32_t>(c))
                key = static_cast<std::uint8_t>(vk);
        if (!key) return std::nullopt;
        keys.push_back(*key);
    }
    return keys;
}

}  // namespace scankeys
