#pragma once
// Whole-file access by path. Paths are Shift_JIS text, as everywhere in the
// program. Declared here, defined by the platform (platform/win32,
// platform/posix) and chosen at link time; each converts paths to its own
// file-name encoding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace scankeys {

// The file's bytes, or nothing when it does not exist or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Why a file was not read.
enum class FileProblem { kNone, kMissing, kFolder, kNotAFile, kTooLarge, kUnreadable };

// The bytes of a regular file of at most maxBytes, or nothing, with the
// reason in `problem`. A folder, a device or a pipe is never read (and a
// pipe never waited on); no more than maxBytes + 1 bytes are ever read.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes, FileProblem& problem);

// Whether anything exists at path, readable or not.
bool FileExists(const std::string& path);

// When a file was last written, and its size. A save replaces the file with a
// newly written one, so a changed stamp means the file may hold other bytes.
struct FileStamp {
    std::int64_t writeTime = 0;  // in the system's own units
    std::uint64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path, or nothing when there is none.
std::optional<FileStamp> FileStampOf(const std::string& path);

// Replaces the file's contents (creating it when missing) so that a crash at
// any moment leaves either the old or the new file: the bytes go to a
// temporary file in the same folder, which then takes the old one's place
// (Windows: ReplaceFileW, which keeps the file's security; its hidden and
// system attributes are kept too). A symbolic link stays a link: the file it
// names is replaced. A hard link does not stay one. An existing file that may
// not be opened for writing is left untouched; on Windows a replacement that
// someone else's open handle refuses is tried again for up to a second.
// Returns false, with the old file intact byte for byte, when the write is
// refused.
[[nodiscard]] bool ReplaceFileBytes(const std::string& path, const std::string& bytes);

}  // namespace scankeys
