#include "predict/predictor.h"

#include <algorithm>
#include <cmath>

#include "base/text_encoding.h"

namespace scankeys {

std::vector<Prediction> Predict(const Dictionary& dictionary, const UserWords& user, PredictionLanguage language,
                                std::u32string_view typed, std::u32string_view previous, std::size_t limit) {
    std::vector<Prediction> out;
    if (limit == 0) return out;
    // The prefixes to complete, the longest first, with their folded UTF-8:
    // the word typed; in Japanese each tail of it that begins some reading
    // (none is longer than a word may be).
    struct Prefix {
        std::u32string_view typed;
        std::string folded;
    };
    std::vector<Prefix> prefixes;
    const bool kana = language == PredictionLanguage::kJapanese && !typed.empty();
    const std::size_t longest = UserWords::kMaxWordBytes / 3;  // kana are 3 bytes in UTF-8
    const std::u32string_view window = typed.substr(typed.size() > longest ? typed.size() - longest : 0);
    if (kana) {
        for (std::size_t start = 0; start < window.size(); ++start) {
            std::string tail = FoldCase(EncodeUtf8(window.substr(start)));
            if (user.Continues(tail) || dictionary.Continues(tail))
                prefixes.push_back({window.substr(start), std::move(tail)});
        }
    } else {
        prefixes.push_back({typed, FoldCase(EncodeUtf8(typed))});
    }
    std::vector<std::string> taken;  // folded, so that none comes twice
    // Offers a word while a slot is left, unless it came already or is typed
    // in full.
    const auto add = [&](const Prefix& prefix, std::string_view spelling) {
        if (out.size() == limit) return;
        std::string key = FoldCase(spelling);
        if (key.size() <= prefix.folded.size() || std::find(taken.begin(), taken.end(), key) != taken.end()) return;
        taken.push_back(std::move(key));
        // The typed part stays as typed (its case); the rest is the word's.
        std::u32string word(prefix.typed);
        word += DecodeUtf8(spelling.substr(prefix.folded.size()));
        out.push_back({std::move(word), prefix.typed.size()});
    };
    // The user's own words first. With nothing typed, those that followed
    // the previous one come before the user's best words of all.
    for (const Prefix& prefix : prefixes) {
        if (typed.empty())
            for (const std::string& w : user.Next(EncodeUtf8(previous), limit)) add(prefix, w);
        for (const std::string& w : user.Complete(prefix.folded, limit)) add(prefix, w);
    }
    // Kana typed may end a word: then the user's words that followed its last
    // word (as learning splits them) may come next in the composition. The
    // split is made only when a slot is left and there are such words.
    if (kana && out.size() < limit && user.Entries() > 0) {
        const std::vector<std::u32string> pieces = SplitIntoReadings(dictionary, window);
        const Prefix none{typed.substr(typed.size()), {}};
        for (const std::string& w : user.Next(EncodeUtf8(pieces.back()), limit)) add(none, w);
    }
    // Then the dictionary's (with nothing typed, its heaviest).
    std::vector<WeightedWord> words;
    for (const Prefix& prefix : prefixes) {
        if (out.size() == limit) break;
        dictionary.Complete(prefix.folded, limit + out.size(), words);
        for (const WeightedWord& w : words) add(prefix, w.word);
    }
    return out;
}

std::vector<std::u32string> SplitIntoReadings(const Dictionary& dictionary, std::u32string_view kana) {
    // best[i]: the way to split the first i kana; pieces fewest, then the
    // sum of the pieces' log weights most.
    struct Way {
        std::size_t pieces = 0;
        double logWeight = 0;
        std::size_t from = 0;
    };
    // One kana is mostly a particle or an ending: not listed (there is
    // nothing to predict) but among the commonest words. Weighed as nothing,
    // it would let a split that glues it to the next word win (こまん|どの
    // over こまんど|の).
    const double oneKana = std::log(static_cast<double>(std::max<std::uint32_t>(dictionary.HeaviestWeight(), 1)));
    std::vector<Way> best(kana.size() + 1);
    for (std::size_t end = 1; end <= kana.size(); ++end) {
        Way& way = best[end];
        way.pieces = static_cast<std::size_t>(-1);
        for (std::size_t length = 1; length <= std::min(end, kLongestSplitReading); ++length) {
            const std::size_t from = end - length;
            double logWeight = oneKana;
            if (length > 1) {
                const std::uint32_t weight = dictionary.WeightOf(EncodeUtf8(kana.substr(from, length)));
                if (weight == 0) continue;  // not listed
                logWeight = std::log(static_cast<double>(weight));
            }
            const Way& before = best[from];
            const Way candidate{before.pieces + 1, before.logWeight + logWeight, from};
            if (candidate.pieces < way.pieces ||
                (candidate.pieces == way.pieces && candidate.logWeight > way.logWeight))
                way = candidate;
        }
    }
    std::vector<std::u32string> pieces;
    for (std::size_t end = kana.size(); end > 0; end = best[end].from)
        pieces.emplace_back(kana.substr(best[end].from, end - best[end].from));
    std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

bool LearnWritten(UserWords& user, const Dictionary* kanaDictionary, std::u32string_view written,
                  std::u32string_view previous, bool kana) {
    if (!kana) {
        if (!UserWords::WorthLearning(written)) return false;
        user.Learn(EncodeUtf8(written), EncodeUtf8(previous));
        return true;
    }
    const std::vector<std::u32string> words = kanaDictionary ? SplitIntoReadings(*kanaDictionary, written)
                                                             : std::vector<std::u32string>{std::u32string(written)};
    bool learned = false;
    std::u32string before(previous);
    for (const std::u32string& word : words) {
        if (UserWords::WorthLearning(word)) {
            user.Learn(EncodeUtf8(word), EncodeUtf8(before));
            learned = true;
        }
        before = word;
    }
    return learned;
}

}  // namespace scankeys
