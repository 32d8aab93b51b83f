#pragma once
// The words and word pairs this user has written, with how often and how
// lately: what the prediction labels offer first. Kept in user-words.txt
// beside the settings (UTF-8):
//
//   scankeys-user-words 1
//   clock<TAB>N                                  words learned so far
//   w<TAB>count<TAB>last<TAB>word                last: the clock when last written
//   p<TAB>count<TAB>last<TAB>previous<TAB>word   previous folded (FoldCase)
//
// Rank: count x 2^-(age / 1,000), age the words learned since the entry was
// last written: a word written 4 times 1,000 words ago ranks with one written
// twice just now. At most 20,000 entries, words and pairs together; past
// that the lowest ranked (the oldest rarest) goes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scankeys {

class UserWords {
public:
    static constexpr std::size_t kMaxEntries = 20000;
    static constexpr double kHalfLife = 1000.0;
    static constexpr std::size_t kMaxWordBytes = 96;
    // A word of one character is not worth offering: it is learned no more.
    static bool WorthLearning(std::u32string_view word) { return word.size() >= 2; }

    // Reads the file as far as it is sound: from the first line that is not
    // an entry on, nothing. `sound` says whether it all was. Entries past the
    // limit go as they would when learned.
    static UserWords Parse(std::string_view text, bool& sound);
    std::string Serialize() const;

    // The user wrote `word` (UTF-8), after `previous` (empty at a start).
    void Learn(std::string_view word, std::string_view previous);

    // Words longer than `folded` that begin with it, best first (spellings).
    std::vector<std::string> Complete(std::string_view folded, std::size_t limit) const;
    // Words written after `previous`, best first.
    std::vector<std::string> Next(std::string_view previous, std::size_t limit) const;
    bool Continues(std::string_view folded) const;

    std::size_t Entries() const { return words_.size() + pairs_.size(); }
    std::uint64_t Clock() const { return clock_; }

private:
    struct Stat {
        std::string spelling;
        std::uint32_t count = 0;
        std::uint64_t last = 0;
    };
    using Table = std::map<std::string, Stat, std::less<>>;
    double Rank(const Stat& s) const;
    void Count(Table& table, std::string key, std::string_view spelling, std::uint32_t count, std::uint64_t last);
    void DropBeyondLimit();
    std::vector<std::string> Best(const Table& table, std::string_view prefix, std::size_t skipKeyLength,
                                  std::size_t limit) const;

    Table words_;  // by folded word
    Table pairs_;  // by folded previous, TAB, folded word
    std::uint64_t clock_ = 0;
};

// The file at `path` (Shift_JIS, as every path in the program), as
// far as it is sound; nothing when missing or larger than the limit below.
// `whole` says whether all of an existing file was read.
constexpr std::size_t kMaxUserWordsFileBytes = 16u << 20;
UserWords LoadUserWords(const std::string& path, bool& whole);

}  // namespace scankeys
