// One tick of the scanner: a group step on a sheet of 100 labels in groups of 10.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "quiet_services.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::bench {
namespace {

void ScanTickGroupStep(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "scankeys-bench-tick";
    std::filesystem::create_directories(dir);
    {
        std::ofstream sheet(dir / "s.ini", std::ios::binary);
        sheet << "[def]\r\nID=s\r\nlabel_num=100\r\n[labels]\r\n";
        for (int i = 0; i < 100; ++i)
            sheet << "label" << i << "=k" << i << "," << i / 10 << "," << i % 10 * 40 << "," << i / 10 * 20
                  << ",38,18,0,1,65\r\n";
        std::ofstream(dir / "scankeys.ini", std::ios::binary) << "[Sheet]\r\nDefFile0=s.ini\r\n";
    }
    QuietServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    TForm1 form(nullptr, services, (dir / "scankeys.exe").string());
    for (auto _ : state) form.ScanTick();  // the switch stays up: every tick steps a group
    if (form.ScanMode != ScanGroups) state.SkipWithError("left group scanning");
    std::filesystem::remove_all(dir);
}
BENCHMARK(ScanTickGroupStep);

}  // namespace
}  // namespace scankeys::bench
