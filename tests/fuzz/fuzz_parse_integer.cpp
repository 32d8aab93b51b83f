// ParseInteger must accept exactly what TryParseInteger accepts, and every
// accepted decimal text must give the value the standard library reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/integer_syntax.h"
#include "base/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = scankeys::TryParseInteger(text);
    try {
        if (scankeys::ParseInteger(text) != value.value()) std::abort();
    } catch (const scankeys::EConvertError&) {
        if (value) std::abort();
    }
    if (value && text.find_first_of("$xX") == std::string::npos) {
        if (std::strtoll(text.c_str(), nullptr, 10) != *value) std::abort();
    }
    return 0;
}
