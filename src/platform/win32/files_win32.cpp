// Whole-file access with wide (UTF-16) paths: Shift_JIS paths converted with
// the real names of the folders the program has learnt (wide_paths.h), so
// that Japanese names, and names Shift_JIS cannot hold, work whatever the
// system's code page is.

#include "base/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/win32/owned_handle.h"
#include "platform/win32/wide_paths.h"

namespace scankeys {
namespace {

// ReadFile and WriteFile take 32-bit sizes; large files go in pieces.
constexpr std::size_t kChunk = 1u << 20;

// How long a replacement refused because someone else has the file open (an
// indexer, a virus scanner, a backup) is tried again.
constexpr ULONGLONG kSharingPatienceMs = 1000;
constexpr DWORD kRetryPauseMs = 50;

// What the new file takes over from the old one before it replaces it, so
// that it holds even where ReplaceFileW does not carry them over (Wine).
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

OwnedHandle Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                 DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    return OwnedHandle(reinterpret_cast<KernelHandle>(
        ::CreateFileW(path.c_str(), access, share, nullptr, disposition, attributes, nullptr)));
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
bool WriteTemporary(const std::wstring& path, const std::string& bytes, DWORD attributes) {
    ::DeleteFileW(path.c_str());  // one left by a crash may have other attributes
    OwnedHandle file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    if (!file) return false;
    const bool written = WriteAll(Raw(file), bytes) && ::FlushFileBuffers(Raw(file));
    // Closing can still report a failed write; only then is the file complete.
    return ::CloseHandle(reinterpret_cast<HANDLE>(file.Release())) && written;
}

// The file a path names in the end: a symbolic link is followed, so that
// the link stays and the file it names is the one replaced.
std::wstring FinalPath(const std::wstring& path) {
    OwnedHandle file = Open(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS);
    if (!file) return path;
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(Raw(file), final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return path;
        if (length < final.size()) {
            final.resize(length);
            return final;
        }
        final.resize(length + 1);
    }
}

// Someone else has the file open in a way that keeps an open out for now.
bool OpenRefusedForNow(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// The same for the replacement, which needs to delete the old file: a handle
// without FILE_SHARE_DELETE, or a delete that is still pending, refuses it.
bool ReplaceRefusedForNow(DWORD error) {
    return OpenRefusedForNow(error) || error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Runs step until it succeeds, fails in a way that is not for now, or the
// deadline has passed.
bool Retried(ULONGLONG deadline, const std::function<bool()>& step, bool (*forNow)(DWORD)) {
    for (;;) {
        if (step()) return true;
        if (!forNow(::GetLastError()) || ::GetTickCount64() >= deadline) return false;
        ::Sleep(kRetryPauseMs);
    }
}

// Whether the file may be written: asked before anything is written, so that
// a file that may not be written stays as it is, even where the replacement
// alone would be allowed.
bool MayWrite(const std::wstring& path) {
    return static_cast<bool>(Open(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
}

// ReplaceFileW, with the old file kept under `backup` until the new one is
// in place: a replacement that fails half way puts the old one back, so that
// the file is either the new one or the old one, byte for byte.
bool Replace(const std::wstring& target, const std::wstring& replacement, const std::wstring& backup) {
    // A backup left by a crash, whatever its attributes, is no file of anyone's.
    ::SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(backup.c_str());
    if (::ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                       nullptr)) {
        ::DeleteFileW(backup.c_str());
        return true;
    }
    const DWORD error = ::GetLastError();
    // The old file has been moved to the backup name, the new one not in.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) ::MoveFileExW(backup.c_str(), target.c_str(), 0);
    ::SetLastError(error);
    return false;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path) {
    OwnedHandle file = Open(PathToWide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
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

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes, FileProblem& problem) {
    const std::wstring wide = PathToWide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        problem = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                      ? FileProblem::kMissing
                      : FileProblem::kUnreadable;
        return std::nullopt;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        problem = FileProblem::kFolder;
        return std::nullopt;
    }
    OwnedHandle file = Open(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (!file) {
        problem = FileProblem::kUnreadable;
        return std::nullopt;
    }
    // Devices (NUL, CON, COM1) and pipes are not files to read whole.
    if (::GetFileType(Raw(file)) != FILE_TYPE_DISK) {
        problem = FileProblem::kNotAFile;
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(Raw(file), &size) && static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        problem = FileProblem::kTooLarge;
        return std::nullopt;
    }
    problem = FileProblem::kNone;
    std::string bytes(std::min<std::size_t>(static_cast<std::size_t>(size.QuadPart), maxBytes) + 1, '\0');
    std::size_t used = 0;
    // A file may grow while it is read: no more than one byte beyond the limit.
    while (used <= maxBytes) {
        if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
        const auto want = static_cast<DWORD>(std::min(kChunk, bytes.size() - used));
        DWORD got = 0;
        if (!::ReadFile(Raw(file), bytes.data() + used, want, &got, nullptr)) {
            problem = FileProblem::kUnreadable;
            return std::nullopt;
        }
        if (got == 0) break;
        used += got;
    }
    if (used > maxBytes) {
        problem = FileProblem::kTooLarge;
        return std::nullopt;
    }
    bytes.resize(used);
    return bytes;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(PathToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileStamp> FileStampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(PathToWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    FileStamp stamp;
    stamp.writeTime = static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                                data.ftLastWriteTime.dwLowDateTime);
    stamp.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return stamp;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    std::wstring target = PathToWide(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const ULONGLONG deadline = ::GetTickCount64() + kSharingPatienceMs;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        target = FinalPath(target);
        if (!Retried(deadline, [&] { return MayWrite(target); }, OpenRefusedForNow)) return false;
    }
    const std::wstring temporary = target + L".tmp";
    if (!WriteTemporary(temporary, bytes, exists ? attributes & kKeptAttributes : 0)) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    const bool replaced =
        exists ? Retried(deadline, [&] { return Replace(target, temporary, target + L".old.tmp"); }, ReplaceRefusedForNow)
               : ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) ::DeleteFileW(temporary.c_str());
    return replaced;
}

}  // namespace scankeys
