#pragma once
// The real UTF-16 names of paths that Shift_JIS cannot hold. The program
// keeps its paths as Shift_JIS text, in which a folder "Zoë" is "Zo?"; the
// Windows edge registers the real forms it learns (the executable's folder,
// a file chosen in a dialog), and every conversion of a path to UTF-16 puts
// them back. Text that is not a path is converted as it always was.
// Kept free of <windows.h>.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace scankeys {

class WidePaths {
public:
    // Records that WideToCp932(path) stands for path. Nothing is recorded
    // when that text converts back to path by itself; a later registration
    // of the same text replaces the earlier one.
    void Register(const std::wstring& path);

    // The UTF-16 form of a Shift_JIS path: the longest registered text that
    // begins it, and ends there at a separator or with one, becomes its real
    // form; the rest converts as any text.
    std::wstring ToWide(std::string_view path) const;

    // The UTF-16 form of the first `bytes` bytes of path (a folder part of
    // it), cut from the UTF-16 form of the whole path.
    std::wstring PrefixToWide(std::string_view path, std::size_t bytes) const;

private:
    struct Entry {
        std::string sjis;
        std::wstring wide;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The program's registrations, used by every conversion of a path.
WidePaths& ProgramWidePaths();

inline std::wstring PathToWide(std::string_view path) { return ProgramWidePaths().ToWide(path); }

// The folder part of a UTF-16 path, with its trailing separator.
std::wstring WideFolderOf(const std::wstring& path);

}  // namespace scankeys
