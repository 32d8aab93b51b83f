#pragma once
// A word list with a weight per word, read from the dictionaries the build
// makes: a header line "scankeys-dictionary 1 <language>", then one
// "word<TAB>weight" line per word. Words are UTF-8; English ones are found
// whatever the case of their ASCII letters. All words share one block of
// text, sorted for prefix search, so the list costs little more than its text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scankeys {

// Lower-case ASCII letters, any other byte as it is: the key words are
// sorted and searched by.
std::string FoldCase(std::string_view utf8);

struct WeightedWord {
    std::string_view word;
    std::uint32_t weight = 0;
};

class Dictionary {
public:
    // Lines that are not a sound entry are skipped; the header is not
    // required. The words stay in the text they came in.
    static Dictionary Parse(std::string text);

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    std::string_view Language() const { return language_; }
    // The weight of a word, by its folded form; 0 when it is not listed.
    std::uint32_t WeightOf(std::string_view folded) const;
    // The weight of the heaviest word; 0 when the list is empty.
    std::uint32_t HeaviestWeight() const { return heaviest_.empty() ? 0 : heaviest_.front().weight; }
    // Whether some word longer than `folded` begins with it.
    bool Continues(std::string_view folded) const;
    // Up to `limit` words that begin with `folded` and are longer, heaviest
    // first (ties by the word's order), in `out` (cleared first).
    void Complete(std::string_view folded, std::size_t limit, std::vector<WeightedWord>& out) const;
    // The memory the list holds, roughly.
    std::size_t Bytes() const;

private:
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t weight;
    };
    std::string_view Word(const Entry& e) const { return {text_.data() + e.offset, e.length}; }
    std::string_view Key(const Entry& e) const {
        return {(keys_.empty() ? text_ : keys_).data() + e.offset, e.length};
    }
    // The first entry whose key is not less than `folded`.
    std::size_t LowerBound(std::string_view folded) const;

    std::string language_;
    std::string text_;  // the file, holding the words as written
    std::string keys_;  // the same, folded; empty when folding changes nothing
    std::vector<Entry> entries_;
    // The heaviest entries, heaviest first: the words of an empty prefix
    // without walking the whole list.
    static constexpr std::size_t kHeaviest = 32;
    std::vector<Entry> heaviest_;
};

}  // namespace scankeys
