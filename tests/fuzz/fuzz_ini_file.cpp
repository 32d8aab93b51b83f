// The INI reader must survive any bytes, and a write of one key must be read
// back whatever the file held before.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto doc = scankeys::IniDocument::Parse(bytes);
    for (const char* section : {"global", "def", "labels"})
        for (const char* key : {"Top", "label0", "ID"}) {
            if (doc.ReadString(section, key, "").size() > scankeys::kMaxIniValue) std::abort();
            (void)doc.ReadInteger(section, key, 0);
        }
    const std::string written = scankeys::SetIniValue(bytes, "global", "Top", "-123");
    if (scankeys::IniDocument::Parse(written).ReadInteger("global", "Top", 0) != -123) std::abort();
    return 0;
}
