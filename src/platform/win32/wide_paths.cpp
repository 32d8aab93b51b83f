#include "platform/win32/wide_paths.h"

#include "base/sjis.h"
#include "platform/win32/wide_text.h"

namespace scankeys {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the text ends with a separator of its own (a single-byte one: the
// second byte of "表" is 0x5C too).
bool EndsWithSeparator(std::string_view text) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += CharWidthAt(text, i)) last = i;
    return last != std::string_view::npos && last + 1 == text.size() && IsSeparator(text[last]);
}

// Whether `registered` begins path as a whole name: it ends where the path
// ends, or at a separator. No lead byte is a separator, so the byte after a
// whole text is the start of a character.
bool Begins(std::string_view registered, std::string_view path) {
    if (path.substr(0, registered.size()) != registered) return false;
    return path.size() == registered.size() || EndsWithSeparator(registered) || IsSeparator(path[registered.size()]);
}

// How many bytes one UTF-16 character (or surrogate pair) takes in Shift_JIS.
std::size_t Cp932Width(std::wstring_view character) { return WideToCp932(character).size(); }

}  // namespace

void WidePaths::Register(const std::wstring& path) {
    std::string sjis = WideToCp932(path);
    if (Cp932ToWide(sjis) == path) return;  // the plain conversion finds it
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& entry : entries_) {
        if (entry.sjis == sjis) {
            entry.wide = path;
            return;
        }
    }
    entries_.push_back({std::move(sjis), path});
}

std::wstring WidePaths::ToWide(std::string_view path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Entry* best = nullptr;
    for (const Entry& entry : entries_)
        if (Begins(entry.sjis, path) && (!best || entry.sjis.size() > best->sjis.size())) best = &entry;
    if (!best) return Cp932ToWide(path);
    return best->wide + Cp932ToWide(path.substr(best->sjis.size()));
}

std::wstring WidePaths::PrefixToWide(std::string_view path, std::size_t bytes) const {
    const std::wstring wide = ToWide(path);
    std::size_t used = 0;
    for (std::size_t i = 0; i < wide.size();) {
        if (used == bytes) return wide.substr(0, i);
        const bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                          wide[i + 1] <= 0xDFFF;
        const std::size_t length = pair ? 2 : 1;
        used += Cp932Width(std::wstring_view(wide).substr(i, length));
        i += length;
    }
    // The whole path, or a cut inside a character (never a folder part).
    return used == bytes ? wide : ToWide(path.substr(0, bytes));
}

WidePaths& ProgramWidePaths() {
    static WidePaths paths;
    return paths;
}

std::wstring WideFolderOf(const std::wstring& path) {
    const auto last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

}  // namespace scankeys
