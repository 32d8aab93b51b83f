// Any label data file, loaded as the start-up sheets are (the headless
// backend, the recording services): the load ends, with the sheet or one of
// the program's errors, in memory bounded by the file; the sheet can then be
// destroyed. Run with -rss_limit_mb so that a load that grows without end
// is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window.h"
#include "base/errors.h"
#include "platform/fake/fake_services.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace {

struct Program {
    Program() : app(backend, "scankeys"), form(nullptr, services, Folder() + "scankeys.exe", scankeys::TForm1::Creation::kLayoutOnly) {}
    static std::string Folder() {
        static const std::string folder = [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "scankeys-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::abort();
            return pattern + "/";
        }();
        return folder;
    }
    scankeys::FakeServices services;
    scankeys::ui::HeadlessBackend backend;
    scankeys::ui::Application app;
    scankeys::TForm1 form;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program program;
    const std::string path = Program::Folder() + "sheet.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto* sheet = new scankeys::UTabSheet(&program.form, program.form.PageControl1);
    try {
        scankeys::LoadSheet(*sheet, path, program.form, program.form.AppDir);
    } catch (const scankeys::Exception&) {
    }
    delete sheet;
    return 0;
}
