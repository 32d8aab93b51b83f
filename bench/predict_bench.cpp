// Word prediction on the dictionaries the build makes: loading one (file
// read and parsed), the candidates for one keystroke, and what both hold in
// memory (the "bytes" counter).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "base/files.h"
#include "predict/dictionary.h"
#include "predict/predictor.h"
#include "predict/user_words.h"

namespace scankeys::bench {
namespace {

std::string DictionaryPath(const char* language) {
    return std::string(SCANKEYS_DICTIONARY_DIR) + "/dictionary-" + language + ".txt";
}

void LoadDictionary(benchmark::State& state, const char* language) {
    const std::string path = DictionaryPath(language);
    std::size_t words = 0;
    for (auto _ : state) {
        auto bytes = ReadFileBytes(path);
        if (!bytes) {
            state.SkipWithError("no dictionary: build the dictionaries target");
            return;
        }
        const Dictionary d = Dictionary::Parse(std::move(*bytes));
        words = d.Size();
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK_CAPTURE(LoadDictionary, en, "en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadDictionary, ja, "ja")->Unit(benchmark::kMillisecond);

// A user of many words (each beginning like a prefix), on the larger
// dictionary, typing one-letter prefixes: the widest ranges a keystroke walks.
void Candidates(benchmark::State& state, const char* language, PredictionLanguage kind,
                std::vector<std::u32string> prefixes) {
    auto bytes = ReadFileBytes(DictionaryPath(language));
    if (!bytes) {
        state.SkipWithError("no dictionary: build the dictionaries target");
        return;
    }
    const Dictionary d = Dictionary::Parse(std::move(*bytes));
    UserWords user;
    for (std::size_t i = 0; user.Entries() < UserWords::kMaxEntries; ++i)
        user.Learn(EncodeUtf8(prefixes[i % prefixes.size()].substr(0, 4)) + std::to_string(i), "");
    std::size_t i = 0;
    for (auto _ : state) {
        auto found = Predict(d, user, kind, prefixes[i++ % prefixes.size()], U"", 6);
        benchmark::DoNotOptimize(found);
    }
    state.counters["words"] = static_cast<double>(d.Size());
}
BENCHMARK_CAPTURE(Candidates, en, "en", PredictionLanguage::kEnglish, {U"s", U"c", U"t", U"re", U"pro"})
    ->Unit(benchmark::kMicrosecond);
// Nothing typed: the user's best words of all are looked for.
BENCHMARK_CAPTURE(Candidates, en_nothing_typed, "en", PredictionLanguage::kEnglish, {U""})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Candidates, ja, "ja", PredictionLanguage::kJapanese, {U"か", U"し", U"こう", U"きょうか"})
    ->Unit(benchmark::kMicrosecond);
// Compositions longer than the 32 kana whose tails are tried and split.
BENCHMARK_CAPTURE(Candidates, ja_long_composition, "ja", PredictionLanguage::kJapanese,
                  {U"きのうはともだちといっしょにとしょかんへいってほんをさんさつかりました",
                   U"あしたのかいぎではあたらしいけいかくについてせつめいしてもらうよていです"})
    ->Unit(benchmark::kMicrosecond);

void MemoryOfBoth(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const char* language : {"en", "ja"}) {
            auto text = ReadFileBytes(DictionaryPath(language));
            if (!text) {
                state.SkipWithError("no dictionary: build the dictionaries target");
                return;
            }
            bytes += Dictionary::Parse(std::move(*text)).Bytes();
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(MemoryOfBoth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace scankeys::bench
