#include "base/sjis.h"

namespace scankeys {

std::size_t LastCharOffset(std::string_view text) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        last = i;
        i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    }
    return last;
}

std::string ExtractFilePath(std::string_view path) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < path.size();) {
        const char c = path[i];
        if (c == '\\' || c == '/' || c == ':') end = i + 1;
        i += (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) ? 2 : 1;
    }
    return std::string(path.substr(0, end));
}

}  // namespace scankeys
