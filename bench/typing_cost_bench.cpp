// What `scankeys-sheet cost` takes for 50,000 characters of the GNU GPL
// (lower case, as every Debian system carries it) on the bundled samples:
// the search alone, and the whole command with its replay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cost_command.h"
#include "text/keyboard_jp109.h"
#include "scan_model.h"
#include "typing_cost.h"

namespace scankeys::bench {
namespace {

constexpr std::size_t kCharacters = 50000;
constexpr const char* kLicence = "/usr/share/common-licenses/GPL-3";

// The licence in lower case, repeated up to kCharacters.
std::string LicenceText() {
    // If the licence can't be opened, nothing throws: the text stays empty and both benchmarks
    // skip themselves with an error.
    std::ifstream in(kLicence, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string licence = read.str(), text;
    // Only A to Z are changed, by plain arithmetic and whatever the locale; other bytes pass
    // through as they are.
    std::transform(licence.begin(), licence.end(), licence.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    while (!licence.empty() && text.size() < kCharacters) text += licence;
    // Whole copies were added until the size was reached, so the end is cut here: a file of 35,000
    // bytes would be added twice, to 70,000, and cut to 50,000. The min keeps an empty text empty,
    // where resize alone would fill it with zero bytes.
    text.resize(std::min(text.size(), kCharacters));
    return text;
}

std::string SamplesDir() { return std::string(SCANKEYS_SAMPLES_DIR) + "/"; }

void SearchOnly(benchmark::State& state) {
    const std::string text = LicenceText();
    if (text.empty()) return state.SkipWithError("no licence text");
    // The model and the filtered text are made once before the loop, so their cost is not in the
    // time reported.
    const tool::ScanModel model = tool::BuildScanModel(SamplesDir());
    std::map<char32_t, std::size_t> untypable;
    const std::u32string typable = tool::TypableText(model, *DecodeTypingText(text), untypable);
    for (auto _ : state) {
        const auto cost = tool::FindTypingCost(model, typable);
        if (!cost) return state.SkipWithError("no way found");
        // An average over the whole text: 150,000 ticks for 50,000 characters would show as 3.
        state.counters["ticks_per_character"] = static_cast<double>(cost->ticks) / static_cast<double>(cost->characters);
    }
}
BENCHMARK(SearchOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void WholeCommand(benchmark::State& state) {
    const std::string text = LicenceText();
    if (text.empty()) return state.SkipWithError("no licence text");
    const auto file = std::filesystem::temp_directory_path() / "scankeys-bench-licence.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it.
    std::ofstream(file, std::ios::binary) << text;
    for (auto _ : state) {
        // New streams for each pass keep the command's output off the benchmark's report, and err
        // gives the message if it fails.
        std::ostringstream out, err;
        if (tool::RunCost(SamplesDir(), file.string(), true, false, out, err) != 0)
            return state.SkipWithError(err.str().c_str());
    }
    std::filesystem::remove(file);
}
BENCHMARK(WholeCommand)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace scankeys::bench
