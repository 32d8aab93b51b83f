#include "base/sjis.h"

namespace scankeys {
namespace {

// Calls visit(offset, width) for each character of text, in order.
template <typename Visit>
void ForEachChar(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t width = CharWidthAt(text, i);
        visit(i, width);
        i += width;
    }
}

}  // namespace

std::size_t LastCharOffset(std::string_view text) {
    std::size_t last = std::string_view::npos;
    ForEachChar(text, [&](std::size_t i, std::size_t) { last = i; });
    return last;
}

std::string ExtractFilePath(std::string_view path) {
    std::size_t end = 0;
    ForEachChar(path, [&](std::size_t i, std::size_t width) {
        if (width == 1 && (path[i] == '\\' || path[i] == '/' || path[i] == ':')) end = i + 1;
    });
    return std::string(path.substr(0, end));
}

std::string ShellDirectory(std::string_view path) {
    std::size_t end = 0;                            // one past the last separator
    std::size_t beforeEnd = std::string_view::npos;  // where the character before it starts
    std::size_t previous = std::string_view::npos;
    ForEachChar(path, [&](std::size_t i, std::size_t width) {
        if (width == 1 && (path[i] == '\\' || path[i] == ':')) {
            end = i + 1;
            beforeEnd = previous;
        }
        previous = i;
    });
    std::string directory(path.substr(0, end));
    if (end > 0 && directory.back() == '\\' && beforeEnd != std::string_view::npos) {
        // A double-byte character before it counts as neither "\" nor ":".
        const bool singleByte = beforeEnd == end - 2;
        const char before = path[beforeEnd];
        if (!(singleByte && (before == '\\' || before == ':'))) directory.pop_back();
    }
    return directory;
}

}  // namespace scankeys
