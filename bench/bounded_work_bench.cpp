// Work that grows with what a folder asks for, bounded: starting the panel
// on 1,000 sheets, cost on a megabyte of text, on one word of 100,000
// characters and with a dwell of 10,000 ticks, and optimize on a sheet of
// 200 labels. Each reports the peak
// resident memory of the process so far (peak_rss_mb).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/main_window.h"
#include "cost_command.h"
#include "optimize_command.h"
#include "quiet_services.h"
#include "scan_model.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::bench {
namespace {

namespace fs = std::filesystem;

double PeakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KB on Linux
}

// A fresh folder for one benchmark, removed afterwards.
class Folder {
public:
    explicit Folder(const std::string& name) : path_(fs::temp_directory_path() / ("scankeys-bench-" + name)) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    void Write(const std::string& file, const std::string& bytes) const {
        std::ofstream(path_ / file, std::ios::binary) << bytes;
    }
    std::string Dir() const { return path_.string() + "/"; }
    std::string File(const std::string& file) const { return (path_ / file).string(); }

private:
    fs::path path_;
};

// The licence in lower case, repeated up to `size` characters.
std::string LicenceText(std::size_t size) {
    std::ifstream in("/usr/share/common-licenses/GPL-3", std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::string licence = read.str(), text;
    std::transform(licence.begin(), licence.end(), licence.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    while (!licence.empty() && text.size() < size) text += licence;
    text.resize(std::min(text.size(), size));
    return text;
}

void CopySamples(const Folder& folder) {
    for (const auto& entry : fs::directory_iterator(SCANKEYS_SAMPLES_DIR))
        fs::copy_file(entry.path(), fs::path(folder.Dir()) / entry.path().filename(), fs::copy_options::overwrite_existing);
}

// The panel's start on a folder of 1,000 sheets of ten labels each.
void StartUpThousandSheets(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    Folder folder("start-up");
    std::string settings = "[global]\r\nSheets=" + std::to_string(sheets) + "\r\n[Sheet]\r\n";
    for (int i = 0; i < sheets; ++i) {
        const std::string file = std::string("s").append(std::to_string(i)).append(".ini");
        settings += "DefFile" + std::to_string(i) + "=" + file + "\r\n";
        // Appended piece by piece: GCC 12 at -O3 warns falsely of "literal" + string&&.
        std::string sheet = "[def]\r\nID=s";
        sheet += std::to_string(i);
        sheet += "\r\nlabel_num=10\r\n[labels]\r\n";
        for (int k = 0; k < 10; ++k) {
            sheet += "label";
            sheet += std::to_string(k);
            sheet += "=K,";
            sheet += std::to_string(k);
            sheet += ",0,0,9,9,0,1,65\r\n";
        }
        folder.Write(file, sheet);
    }
    folder.Write("scankeys.ini", settings);
    for (auto _ : state) {
        QuietServices services;
        ui::HeadlessBackend backend;
        ui::Application app(backend, "scankeys");
        TForm1 form(nullptr, services, folder.Dir() + "scankeys.exe");
        if (form.PageControl1->PageCount() != sheets) return state.SkipWithError("not every sheet loaded");
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(StartUpThousandSheets)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The whole cost command on the samples, with the replay through the program.
void CostOfAMegabyte(benchmark::State& state) {
    Folder folder("megabyte");
    CopySamples(folder);
    folder.Write("text.txt", LicenceText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        std::ostringstream out, err;
        if (tool::RunCost(folder.Dir(), folder.File("text.txt"), true, false, out, err) != 0)
            return state.SkipWithError(err.str().c_str());
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(CostOfAMegabyte)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// cost --learn of 100,000 characters with no blank, letters or kana, on the
// samples with their dictionaries: the word being written is part of every
// state searched, and only what can still change the words offered is kept
// of it, so memory does not grow with the word.
void CostOfOneLongWord(benchmark::State& state) {
    Folder folder("long-word");
    CopySamples(folder);
    for (const char* dictionary : {"dictionary-en.txt", "dictionary-ja.txt"})
        fs::copy_file(fs::path(SCANKEYS_DICTIONARY_DIR) / dictionary, fs::path(folder.Dir()) / dictionary);
    const bool kana = state.range(0) == 1;
    std::string text;
    // The same letters or kana again and again would be a word a prediction finishes.
    const char* const letters[] = {"e", "t", "a", "o", "i", "n", "s", "h"};
    const char* const syllables[] = {"か", "き", "な", "に", "と", "さ", "し", "ま"};
    for (std::uint32_t x = 1; text.size() < 100000; x = x * 1103515245u + 12345u) text += (kana ? syllables : letters)[(x >> 16) % 8];
    folder.Write("text.txt", text);
    for (auto _ : state) {
        std::ostringstream out, err;
        if (tool::RunCost(folder.Dir(), folder.File("text.txt"), true, false, out, err, true) != 0)
            return state.SkipWithError(err.str().c_str());
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(CostOfOneLongWord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One character with a dwell of `Wait` ticks: the dwell's quiet ticks are
// passed over, so the work does not grow with it.
void CostWithALongDwell(benchmark::State& state) {
    Folder folder("dwell");
    CopySamples(folder);
    folder.Write("text.txt", "a");
    std::string settings;
    {
        std::ifstream in(folder.File("scankeys.ini"), std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        settings = read.str();
    }
    settings.replace(settings.find("[global]"), 8, "[global]\r\nWait=" + std::to_string(state.range(0)));
    folder.Write("scankeys.ini", settings);
    for (auto _ : state) {
        std::ostringstream out, err;
        try {
            if (tool::RunCost(folder.Dir(), folder.File("text.txt"), true, false, out, err) != 0)
                return state.SkipWithError(err.str().c_str());
        } catch (const tool::NotModelled& e) {
            return state.SkipWithError(e.what());
        }
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(CostWithALongDwell)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// optimize on one sheet of 200 labels, 20 groups of ten, typing letters,
// digits and punctuation, for 10,000 characters of the licence.
void OptimizeTwoHundredLabels(benchmark::State& state) {
    Folder folder("optimize");
    const std::string keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int codes[] = {0xBC, 0xBE, 0x20, 0x0D, 0xBD, 0xBA, 0xBB, 0xBF};  // , . space enter - : ; /
    std::string sheet = "[def]\r\nID=big\r\nlabel_num=200\r\n[labels]\r\n";
    for (int i = 0; i < 200; ++i) {
        const int code = i < 36 ? keys[static_cast<std::size_t>(i)] : codes[i % 8];
        sheet += "label" + std::to_string(i) + "=K" + std::to_string(i) + "," + std::to_string(i / 10) + "," +
                 std::to_string(i % 10 * 40) + "," + std::to_string(i / 10 * 20) + ",38,18,0,1," + std::to_string(code) +
                 "\r\n";
    }
    folder.Write("big.ini", sheet);
    folder.Write("scankeys.ini", "[global]\r\nSheets=1\r\n[Sheet]\r\nDefFile0=big.ini\r\n");
    folder.Write("text.txt", LicenceText(10000));
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = tool::RunOptimize(folder.Dir(), folder.File("text.txt"), folder.File("big.ini"),
                                             folder.File("new.ini"), out, err, true);
        if (status != 0 && status != 1) return state.SkipWithError(err.str().c_str());
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(OptimizeTwoHundredLabels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace scankeys::bench
