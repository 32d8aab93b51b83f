// Loading a generated sheet through the program's own loading code.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window.h"
#include "quiet_services.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace scankeys::bench {
namespace {

// A label data file of `count` labels in groups of ten.
std::string WriteSheet(int count) {
    // The count is part of the name, so the three sizes write to separate files.
    const auto path = std::filesystem::temp_directory_path() / ("scankeys-bench-" + std::to_string(count) + ".ini");
    std::ofstream out(path, std::ios::binary);
    out << "[def]\r\nID=bench\r\nCaption=bench\r\nlabel_num=" << count << "\r\n[labels]\r\n";
    // Label 1234 gets group 123, then 160 (4 * 40) and 460 (123 % 50 = 23, times 20), and ends in
    // 77 (0x41 + 12). The % 50 starts the rows again after 50 groups, so the third number stays at
    // 980 or less however many labels there are.
    for (int i = 0; i < count; ++i)
        out << "label" << i << "=\"Key " << i << "\"," << i / 10 << "," << (i % 10) * 40 << "," << (i / 10) % 50 * 20
            << ",38,18,0,1," << 0x41 + i % 26 << "\r\n";
    // The stream is closed and flushed when it goes out of scope here, so the caller finds the
    // whole file.
    return path.string();
}

void LoadSheet(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = WriteSheet(count);
    QuietServices services;
    ui::HeadlessBackend backend;
    ui::Application app(backend, "scankeys");
    TForm1 form(nullptr, services, "/nonexistent/scankeys.exe", TForm1::Creation::kLayoutOnly);
    for (auto _ : state) {
        auto* sheet = new UTabSheet(&form, form.PageControl1);
        // The scankeys:: is needed, since this benchmark has the same name and would hide the
        // loader.
        if (scankeys::LoadSheet(*sheet, path, form, form.AppDir) != count) state.SkipWithError("not loaded");
        // The sheet is deleted off the clock. It has to go, or each pass would load into a form
        // with more pages than the last.
        state.PauseTiming();
        delete sheet;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    std::filesystem::remove(path);
}
BENCHMARK(LoadSheet)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scankeys::bench
