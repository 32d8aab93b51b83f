// Files on a POSIX system. Paths arrive as Shift_JIS and are converted to
// UTF-8, the file-name encoding of the native build.
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "base/text.h"

namespace scankeys {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path) {
    const int fd = ::open(Cp932ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes, FileProblem& problem) {
    // Without O_NONBLOCK, opening a pipe waits for a writer.
    const int fd = ::open(Cp932ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        problem = errno == ENOENT || errno == ENOTDIR ? FileProblem::kMissing : FileProblem::kUnreadable;
        return std::nullopt;
    }
    struct stat st {};
    problem = FileProblem::kNone;
    if (::fstat(fd, &st) != 0) {
        problem = FileProblem::kUnreadable;
    } else if (S_ISDIR(st.st_mode)) {
        problem = FileProblem::kFolder;
    } else if (!S_ISREG(st.st_mode)) {
        problem = FileProblem::kNotAFile;
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        problem = FileProblem::kTooLarge;
    }
    std::string bytes;
    char buffer[65536];
    // A file may grow while it is read: no more than one byte beyond the limit.
    while (problem == FileProblem::kNone) {
        const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - bytes.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = FileProblem::kUnreadable;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes) problem = FileProblem::kTooLarge;
    }
    ::close(fd);
    if (problem != FileProblem::kNone) return std::nullopt;
    return bytes;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(Cp932ToUtf8(path).c_str(), &st) == 0;
}

std::optional<FileStamp> FileStampOf(const std::string& path) {
    struct stat st {};
    if (::stat(Cp932ToUtf8(path).c_str(), &st) != 0) return std::nullopt;
    FileStamp stamp;
    stamp.writeTime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    return stamp;
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes) {
    std::string target = Cp932ToUtf8(path);
    mode_t mode = 0666;  // less the umask, for a new file
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        // A symbolic link stays: the file it names is the one replaced.
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        // The rename below would not ask the file itself: ask it here.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) return false;
        ::close(probe);
        mode = st.st_mode & 07777;
    }
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && (!exists || ::fchmod(fd, mode) == 0) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here loses nothing.
    const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace scankeys
