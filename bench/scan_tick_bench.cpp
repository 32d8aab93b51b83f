// One tick of the scanner: a group step on a sheet of 100 labels in groups of
// 10, and the same with spoken scanning, where every step also makes the
// text to say and hands it to the services.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window.h"
#include "quiet_services.h"
#include "tick_sheet.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::bench {
namespace {

// An application folder with the sheet and the given lines of section global.
std::filesystem::path WriteFolder(const std::string& global) {
    const auto dir = std::filesystem::temp_directory_path() / "scankeys-bench-tick";
    std::filesystem::create_directories(dir);
    WriteTickSheet(dir / "s.ini");
    std::ofstream(dir / "scankeys.ini", std::ios::binary) << "[global]\r\n" << global << "[Sheet]\r\nDefFile0=s.ini\r\n";
    return dir;
}

void ScanTickGroupStep(benchmark::State& state) {
    const auto dir = WriteFolder("");
    QuietServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    TForm1 form(nullptr, services, (dir / "scankeys.exe").string());
    for (auto _ : state) form.ScanTick();  // the switch stays up: every tick steps a group
    if (form.scan.scanner.ScanMode != ScanGroups) state.SkipWithError("left group scanning");
    std::filesystem::remove_all(dir);
}
BENCHMARK(ScanTickGroupStep);

// item_step 0: every tick steps a group (said: its first three captions
// joined); 1: every tick steps a label within the group entered first (said:
// its caption). speech 0 or 1: the setting Speech.
void ScanTickSpeech(benchmark::State& state) {
    const bool itemStep = state.range(0) == 1;
    const bool speech = state.range(1) == 1;
    const auto dir = WriteFolder(speech ? "Speech=1\r\n" : "");
    QuietServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    TForm1 form(nullptr, services, (dir / "scankeys.exe").string());
    if (itemStep) {
        services.buttons = 1;
        form.ScanTick();  // enters the first group
        services.buttons = 0;
    }
    const std::size_t before = services.spoken;
    for (auto _ : state) form.ScanTick();
    if (form.scan.scanner.ScanMode != (itemStep ? ScanItems : ScanGroups)) state.SkipWithError("left the scanning measured");
    if ((services.spoken > before) != speech) state.SkipWithError("spoke otherwise than the setting says");
    state.counters["bytes_said_per_tick"] =
        benchmark::Counter(static_cast<double>(services.spoken - before), benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(dir);
}
BENCHMARK(ScanTickSpeech)->ArgNames({"item_step", "speech"})->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace
}  // namespace scankeys::bench
