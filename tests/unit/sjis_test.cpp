/*
 * Runs two path-cutting functions over tables of path and expected folder, including double-byte
 * characters whose second byte equals the backslash.
 */
#include "base/sjis.h"

#include <gtest/gtest.h>

namespace scankeys {
namespace {

TEST(ExtractFilePath, KeepsTheFolderWithItsSeparator) {
    // The literal is split before "a.exe" because a hex escape takes every hex digit that follows,
    // so \x5C would swallow the a.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\scankeys\\scankeys.exe", "C:\\scankeys\\"},
        {"C:\\scankeys.exe", "C:\\"},
        {"C:scankeys.exe", "C:"},
        {"/opt/app/scankeys", "/opt/app/"},
        {"scankeys.exe", ""},
        {"C:\\\x95\x5C\\a.exe", "C:\\\x95\x5C\\"},  // 表: its 0x5C is no separator
        {"C:\\\x95\x5C" "a.exe", "C:\\"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
}

TEST(ShellDirectory, KeepsTheFolderOnTheBytes) {
    // The separator before the file name is dropped except at a root: "C:\" keeps it, since "C:"
    // alone means that drive's current folder.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\docs\\memo.txt", "C:\\docs"},
        {"C:\\memo.txt", "C:\\"},
        {"\\\\server\\share\\a.txt", "\\\\server\\share"},
        {"C:\\\x95\x5C\\a.txt", "C:\\\x95\x5C"},      // 表\ : the folder keeps its name whole
        {"C:\\\x95\x5C" "a.txt", "C:\\"},             // its 0x5C is no separator
        {"C:memo.txt", "C:"},
        {"memo.txt", ""},
        {"\\memo.txt", "\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellDirectory(c.path), c.folder) << c.path;
}

}  // namespace
}  // namespace scankeys
