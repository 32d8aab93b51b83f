/*
 * Turns a dictionary's text into a sorted table of words and answers weight and prefix queries
 * from it. Parse does the costly work once: it keeps the text, records each word as an offset into
 * it, sorts by folded key, keeps one entry per key and picks out the heaviest. The queries then
 * rest on that order, through a binary search in LowerBound, and expect a prefix already folded
 * with FoldCase. The words Complete hands out are views into the dictionary's own text, so they
 * must not outlive it.
 */
#include "predict/dictionary.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "base/text_encoding.h"

namespace scankeys {
namespace {

constexpr std::string_view kHeader = "scankeys-dictionary 1 ";
// The same value as UserWords::kMaxWordBytes, from which Predict takes its window of 32 kana (96 /
// 3). Raising this one alone would admit readings whose longer beginnings Predict never looks up.
constexpr std::size_t kMaxWordBytes = 96;

}  // namespace

// Bytes of a multi-byte UTF-8 character are 0x80 or above, so they are never touched. The length
// stays the same, which lets one offset serve both text_ and keys_.
std::string FoldCase(std::string_view utf8) {
    std::string folded(utf8);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

Dictionary Dictionary::Parse(std::string file) {
    Dictionary d;
    d.text_ = std::move(file);
    const std::string_view text = d.text_;
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    d.entries_.reserve(lines + 1);
    bool upper = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        const std::size_t start = at;
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(kHeader)) {
            d.language_ = std::string(line.substr(kHeader.size()));
            continue;
        }
        const std::size_t tab = line.find('\t');
        // A word of exactly 96 bytes still passes; an empty word or a line without a tab does not.
        if (tab == 0 || tab == std::string_view::npos || tab > kMaxWordBytes) continue;
        const std::string_view word = line.substr(0, tab), number = line.substr(tab + 1);
        std::uint32_t weight = 0;
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), weight);
        bool multiByte = false;
        // The number must fill the rest of the line, so "12x" is skipped, as is a weight too large
        // for 32 bits. Zero is refused because WeightOf returns 0 for a word not listed.
        if (ec != std::errc() || ptr != number.data() + number.size() || weight == 0) continue;
        if (!IsUtf8(word, multiByte) || word.find_first_of(std::string_view("\r\0 ", 3)) != std::string_view::npos)
            continue;
        for (const char c : word) upper = upper || (c >= 'A' && c <= 'Z');
        d.entries_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(word.size()), weight});
    }
    // Key falls back to text_ while keys_ is empty, so a list without ASCII capitals does not pay
    // for a second copy.
    if (upper) d.keys_ = FoldCase(d.text_);
    // The build writes them in order; any other file is put in order here.
    const auto less = [&d](const Entry& a, const Entry& b) {
        const auto ka = d.Key(a), kb = d.Key(b);
        return ka != kb ? ka < kb : d.Word(a) < d.Word(b);
    };
    if (!std::is_sorted(d.entries_.begin(), d.entries_.end(), less))
        std::sort(d.entries_.begin(), d.entries_.end(), less);
    // One entry per folded word: the heaviest spelling.
    std::vector<Entry> unique;
    unique.reserve(d.entries_.size());
    for (const Entry& e : d.entries_) {
        if (!unique.empty() && d.Key(unique.back()) == d.Key(e)) {
            // At equal weights the first spelling stays: "May" 90 and "may" 400 leave "may", but
            // at 90 each "May" remains, as capitals sort first. Replacing in place keeps the
            // order, since the keys are equal.
            if (e.weight > unique.back().weight) unique.back() = e;
            continue;
        }
        unique.push_back(e);
    }
    d.entries_ = std::move(unique);
    d.entries_.shrink_to_fit();
    d.heaviest_.assign(d.entries_.begin(), d.entries_.begin() + std::min(kHeaviest, d.entries_.size()));
    const auto heavier = [](const Entry& a, const Entry& b) { return a.weight > b.weight; };
    std::stable_sort(d.heaviest_.begin(), d.heaviest_.end(), heavier);
    for (std::size_t i = d.heaviest_.size(); i < d.entries_.size(); ++i) {
        const Entry& e = d.entries_[i];
        // An equal weight later in the list loses, and upper_bound inserts behind equals, so ties
        // keep word order just as in Complete. With 32 entries or fewer this loop does not run, so
        // back() is not asked of an empty list.
        if (e.weight <= d.heaviest_.back().weight) continue;
        d.heaviest_.insert(std::upper_bound(d.heaviest_.begin(), d.heaviest_.end(), e, heavier), e);
        d.heaviest_.pop_back();
    }
    return d;
}

std::size_t Dictionary::LowerBound(std::string_view folded) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), folded,
                                     [this](const Entry& e, std::string_view k) { return Key(e) < k; });
    return static_cast<std::size_t>(it - entries_.begin());
}

std::uint32_t Dictionary::WeightOf(std::string_view folded) const {
    const std::size_t i = LowerBound(folded);
    return i < entries_.size() && Key(entries_[i]) == folded ? entries_[i].weight : 0;
}

bool Dictionary::Continues(std::string_view folded) const {
    std::size_t i = LowerBound(folded);
    // Keys are unique, so at most one entry equals the prefix, and any longer word follows it
    // directly.
    if (i < entries_.size() && Key(entries_[i]) == folded) ++i;
    return i < entries_.size() && Key(entries_[i]).starts_with(folded);
}

void Dictionary::Complete(std::string_view folded, std::size_t limit, std::vector<WeightedWord>& out) const {
    out.clear();
    if (limit == 0) return;
    // A larger limit takes the walk below, which gives the same order.
    if (folded.empty() && limit <= heaviest_.size()) {
        for (std::size_t i = 0; i < limit && i < heaviest_.size(); ++i)
            out.push_back({Word(heaviest_[i]), heaviest_[i].weight});
        return;
    }
    // The best `limit` kept in order, heaviest first: a prefix's range is
    // walked once, and most of it loses to the last kept at one comparison.
    for (std::size_t i = LowerBound(folded); i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const std::string_view key = Key(e);
        if (!key.starts_with(folded)) break;
        if (key.size() == folded.size()) continue;
        // With limit 2 and weights 5, 9, 7 in word order, the list goes 5; then 9, 5; then 9, 7.
        if (out.size() == limit && e.weight <= out.back().weight) continue;
        const WeightedWord w{Word(e), e.weight};
        const auto at = std::upper_bound(out.begin(), out.end(), w,
                                         [](const WeightedWord& a, const WeightedWord& b) { return a.weight > b.weight; });
        out.insert(at, w);
        if (out.size() > limit) out.pop_back();
    }
}

std::size_t Dictionary::Bytes() const {
    return text_.capacity() + keys_.capacity() + (entries_.capacity() + heaviest_.capacity()) * sizeof(Entry) +
           sizeof(*this);
}

}  // namespace scankeys
