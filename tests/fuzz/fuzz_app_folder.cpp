// Any application folder of a settings file and one label data file, as a
// careless hand or another editor leaves them: `check --app-dir` and `cost`
// end with a report or a message and a status, never an abort, in bounded
// memory and time (-rss_limit_mb, -timeout). The input is the settings file,
// a NUL byte, and the sheet "s.ini".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command_line.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "scankeys-fuzz-app-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::ofstream(pattern + "/text.txt", std::ios::binary) << "ab\n";
        return pattern;
    }();
    return folder;
}

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Folder() + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    Write("scankeys.ini", input.substr(0, split));
    Write("s.ini", split == std::string::npos ? std::string() : input.substr(split + 1));
    std::ostringstream out, err;
    // Paths are Shift_JIS; the folder's name is ASCII.
    const int checked = scankeys::tool::RunCommand({"check", "--app-dir", Folder()}, out, err);
    if (checked != 0 && checked != 1 && checked != 2) std::abort();
    const int cost = scankeys::tool::RunCommand({"cost", "--app-dir", Folder(), "--text", Folder() + "/text.txt"}, out, err);
    if (cost < 0 || cost > 4) std::abort();
    return 0;
}
