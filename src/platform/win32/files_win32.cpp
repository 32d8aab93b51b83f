// Whole-file access with wide (UTF-16) paths converted from Shift_JIS, so
// that Japanese file names work whatever the system's code page is.

#include "base/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_services.h"

namespace scankeys {
namespace {

// ReadFile and WriteFile take 32-bit sizes; large files go in pieces.
constexpr std::size_t kChunk = 1u << 20;

OwnedHandle Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
    return OwnedHandle(reinterpret_cast<KernelHandle>(
        ::CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

HANDLE Raw(const OwnedHandle& handle) { return reinterpret_cast<HANDLE>(handle.Get()); }

bool WriteAll(HANDLE file, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const auto piece = static_cast<DWORD>(std::min(kChunk, bytes.size() - done));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, piece, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Writes the temporary file completely and closes it; false on any failure.
bool WriteTemporary(const std::wstring& path, const std::string& bytes) {
    OwnedHandle file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) return false;
    const bool written = WriteAll(Raw(file), bytes) && ::FlushFileBuffers(Raw(file));
    // Closing can still report a failed write; only then is the file complete.
    return ::CloseHandle(reinterpret_cast<HANDLE>(file.Release())) && written;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path) {
    OwnedHandle file = Open(Cp932ToWide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (!file) return std::nullopt;
    // One byte more than the size, so that a file of the expected size ends
    // with a single empty read; read to the end anyway, it may be growing.
    LARGE_INTEGER size{};
    std::size_t expected = 4096;
    if (::GetFileSizeEx(Raw(file), &size) && size.QuadPart > 0) expected = static_cast<std::size_t>(size.QuadPart) + 1;
    std::string bytes(expected, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const auto want = static_cast<DWORD>(std::min(kChunk, bytes.size() - used));
        DWORD got = 0;
        if (!::ReadFile(Raw(file), bytes.data() + used, want, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        used += got;
    }
    bytes.resize(used);
    return bytes;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(Cp932ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    const std::wstring target = Cp932ToWide(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        // Ask before writing anything: a file that may not be written stays
        // as it is, even where the rename alone would be allowed.
        if (!Open(target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING)) return false;
    }
    const std::wstring temporary = target + L".tmp";
    if (WriteTemporary(temporary, bytes) &&
        ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    ::DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace scankeys
