/*
 * Records which words and word pairs the user writes, ranks them by frequency and recency, and
 * converts them to and from the text of their file. Learn and Parse both store through Count and
 * trim through DropBeyondLimit, so loaded and learned entries follow the same rules. Age is
 * measured by clock_, which moves on by one per learned word rather than with time. Complete and
 * Next are the same ranked walk, Best, over the word table and the pair table.
 */
#include "predict/user_words.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/files.h"
#include "base/text_encoding.h"
#include "predict/dictionary.h"

namespace scankeys {
namespace {

constexpr std::string_view kHeader = "scankeys-user-words 1";

// Empty fields are kept, and an empty line gives one empty field. Parse tells the kinds of line
// apart by the exact number of fields.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// The whole text must be a number in the range of Int. On "12x" the result is false although value
// has already become 12, so callers must look at the result first.
template <class Int>
bool ParseNumber(std::string_view text, Int& value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

// Tab and line breaks separate the fields and lines of the file, and a tab also joins the two
// halves of a pair's key, so a word holding one could not be read back. The explicit length 5
// keeps the NUL in the set.
bool SoundWord(std::string_view word) {
    bool multiByte = false;
    return !word.empty() && word.size() <= UserWords::kMaxWordBytes && IsUtf8(word, multiByte) &&
           word.find_first_of(std::string_view("\t\r\n\0 ", 5)) == std::string_view::npos;
}

}  // namespace

double UserWords::Rank(const Stat& s) const {
    // The clocks are unsigned, so a plain difference would wrap to a huge age if last were ahead.
    // For example, count 8 last written 2,000 words ago ranks 8 x 2^-2 = 2.
    const double age = static_cast<double>(clock_ > s.last ? clock_ - s.last : 0);
    return s.count * std::exp2(-age / kHalfLife);
}

void UserWords::Count(Table& table, std::string key, std::string_view spelling, std::uint32_t count,
                      std::uint64_t last) {
    // A new key starts from a count of 0. For a known key the counts add up, stopping at
    // UINT32_MAX instead of wrapping to a low rank, and the latest spelling replaces the earlier
    // one.
    Stat& s = table[std::move(key)];
    s.spelling = spelling;
    s.count = s.count > UINT32_MAX - count ? UINT32_MAX : s.count + count;
    s.last = std::max(s.last, last);
}

void UserWords::DropBeyondLimit() {
    if (Entries() <= kMaxEntries) return;
    // Lowest ranked first; at equal rank the older, then the first in order.
    struct Victim {
        Table* table;
        Table::iterator it;
        double rank;
    };
    std::vector<Victim> all;
    all.reserve(Entries());
    for (Table* t : {&words_, &pairs_}) {
        for (auto it = t->begin(); it != t->end(); ++it) all.push_back({t, it, Rank(it->second)});
    }
    // At least 1 here, so drop - 1 is a valid position. With 20,003 entries, drop is 3:
    // nth_element brings the three lowest to indexes 0 to 2, without sorting the rest.
    const std::size_t drop = all.size() - kMaxEntries;
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(drop - 1), all.end(),
                     [](const Victim& a, const Victim& b) {
                         if (a.rank != b.rank) return a.rank < b.rank;
                         return a.it->second.last < b.it->second.last;
                     });
    // Erasing from a std::map leaves iterators to its other elements valid, so the collected ones
    // can be used one after another.
    for (std::size_t i = 0; i < drop; ++i) all[i].table->erase(all[i].it);
}

void UserWords::Learn(std::string_view word, std::string_view previous) {
    if (!SoundWord(word)) return;
    // Advanced before counting, so the word just written has age 0. An unsound word leaves the
    // clock alone.
    ++clock_;
    const std::string folded = FoldCase(word);
    Count(words_, folded, word, 1, clock_);
    // An empty previous word is not sound, so at a start only the word itself is counted.
    if (SoundWord(previous)) Count(pairs_, FoldCase(previous) + '\t' + folded, word, 1, clock_);
    DropBeyondLimit();
}

UserWords UserWords::Parse(std::string_view text, bool& sound) {
    UserWords u;
    sound = true;
    // Doubles as the verdict: set by the first line, and cleared again by any line that is not an
    // entry, a blank one included. Entries read before that line are kept.
    bool header = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!header) {
            header = line == kHeader;
            if (!header) break;
            continue;
        }
        const auto f = SplitTabs(line);
        std::uint32_t count = 0;
        std::uint64_t last = 0;
        if (f.size() == 2 && f[0] == "clock" && ParseNumber(f[1], last)) {
            u.clock_ = std::max(u.clock_, last);
            continue;
        }
        if (f.size() < 4 || !ParseNumber(f[1], count) || count == 0 || !ParseNumber(f[2], last)) {
            header = false;
            break;
        }
        if (f[0] == "w" && f.size() == 4 && SoundWord(f[3])) {
            u.Count(u.words_, FoldCase(f[3]), f[3], count, last);
        } else if (f[0] == "p" && f.size() == 5 && SoundWord(f[3]) && SoundWord(f[4])) {
            u.Count(u.pairs_, FoldCase(f[3]) + '\t' + FoldCase(f[4]), f[4], count, last);
        } else {
            header = false;
            break;
        }
        // Keeps the clock from falling behind any stamp, even if the clock line is missing or too
        // low.
        u.clock_ = std::max(u.clock_, last);
        // A file far beyond the limit is thinned as it is read.
        if (u.Entries() > 2 * kMaxEntries) u.DropBeyondLimit();
    }
    // Sound: a header and nothing unsound after it, or no text at all.
    sound = header || text.empty();
    u.DropBeyondLimit();
    return u;
}

std::string UserWords::Serialize() const {
    std::string out(kHeader);
    // The clock goes first so that Parse already ranks by it if it has to thin a long file midway.
    out += "\nclock\t" + std::to_string(clock_) + '\n';
    for (const auto& [key, s] : words_)
        out += "w\t" + std::to_string(s.count) + '\t' + std::to_string(s.last) + '\t' + s.spelling + '\n';
    for (const auto& [key, s] : pairs_) {
        // The key's first tab ends the previous word, as SoundWord lets no tab into either half.
        const std::string_view previous = std::string_view(key).substr(0, key.find('\t'));
        out += "p\t" + std::to_string(s.count) + '\t' + std::to_string(s.last) + '\t';
        out += previous;
        out += '\t' + s.spelling + '\n';
    }
    return out;
}

std::vector<std::string> UserWords::Best(const Table& table, std::string_view prefix, std::size_t skipKeyLength,
                                         std::size_t limit) const {
    if (limit == 0) return {};
    struct Ranked {
        const Stat* stat;
        double rank;
    };
    // Only the best `limit` are kept as the range is walked: with nothing
    // typed the range is every word.
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        return a.stat->last > b.stat->last;
    };
    std::vector<Ranked> found;
    for (auto it = table.lower_bound(prefix); it != table.end() && it->first.starts_with(prefix); ++it) {
        // Within the range, a key as long as the prefix is the prefix itself. Next passes npos,
        // which no key's length equals.
        if (it->first.size() == skipKeyLength) continue;
        const Ranked r{&it->second, Rank(it->second)};
        // limit is at least 1 here, so a full list has a back(). On a complete tie the entry met
        // first stays.
        if (found.size() == limit && !better(r, found.back())) continue;
        if (found.size() == limit) found.pop_back();
        found.insert(std::upper_bound(found.begin(), found.end(), r, better), r);
    }
    std::vector<std::string> out;
    for (const Ranked& r : found) out.push_back(r.stat->spelling);
    return out;
}

std::vector<std::string> UserWords::Complete(std::string_view folded, std::size_t limit) const {
    return Best(words_, folded, folded.size(), limit);
}

std::vector<std::string> UserWords::Next(std::string_view previous, std::size_t limit) const {
    if (previous.empty()) return {};
    // The tab closes the previous word: "in" finds the pairs of "in" but not those of "into".
    return Best(pairs_, FoldCase(previous) + '\t', std::string::npos, limit);
}

bool UserWords::Continues(std::string_view folded) const {
    for (auto it = words_.lower_bound(folded); it != words_.end() && it->first.starts_with(folded); ++it) {
        if (it->first.size() > folded.size()) return true;
    }
    return false;
}

UserWords LoadUserWords(const std::string& path, bool& whole) {
    FileProblem problem = FileProblem::kNone;
    const auto bytes = ReadFileBytes(path, kMaxUserWordsFileBytes, problem);
    // A missing file counts as whole, since nothing in it was lost. When there are bytes, Parse
    // overwrites this with its own verdict.
    whole = problem == FileProblem::kNone || problem == FileProblem::kMissing;
    if (!bytes) return {};
    return UserWords::Parse(*bytes, whole);
}

}  // namespace scankeys
