#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/files.h"
#include "platform/win32/wide_text.h"
#include "case_name.h"

namespace scankeys {
namespace {

using namespace std::string_literals;
using testing::CaseName;

// A private folder under the Windows temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, base);
        if (length == 0 || length > MAX_PATH) std::abort();
        static int serial = 0;
        path_ = std::wstring(base) + L"scankeys-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++serial);
        if (!CreateDirectoryW(path_.c_str(), nullptr)) std::abort();
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::wstring Wide(const std::wstring& name) const { return path_ + L"\\" + name; }
    // The same path as the program sees it: Shift_JIS.
    std::string Path(const std::wstring& name) const { return WideToCp932(Wide(name)); }

private:
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(path);
                } else {
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(Files, ReplaceCreatesAMissingFileAndLeavesNoTemporary) {
    TempFolder folder;
    const std::string bytes = "[Main]\r\nLabel=\x95\x5C\r\n\0end"s;
    ASSERT_TRUE(ReplaceFileBytes(folder.Path(L"new.ini"), bytes));
    EXPECT_EQ(ReadFileBytes(folder.Path(L"new.ini")), bytes);
    EXPECT_FALSE(Exists(folder.Wide(L"new.ini.tmp")));
}

TEST(Files, ReplaceOverwritesAllOfALongerFile) {
    TempFolder folder;
    ASSERT_TRUE(ReplaceFileBytes(folder.Path(L"a.ini"), std::string(100000, 'x')));
    for (const std::string bytes : {"short", ""}) {
        ASSERT_TRUE(ReplaceFileBytes(folder.Path(L"a.ini"), bytes));
        EXPECT_EQ(ReadFileBytes(folder.Path(L"a.ini")), bytes);
        EXPECT_FALSE(Exists(folder.Wide(L"a.ini.tmp")));
    }
}

TEST(Files, ReadReportsWhatCannotBeRead) {
    TempFolder folder;
    CreateDirectoryW(folder.Wide(L"sub").c_str(), nullptr);
    EXPECT_EQ(ReadFileBytes(folder.Path(L"missing.ini")), std::nullopt);
    EXPECT_EQ(ReadFileBytes(folder.Path(L"sub")), std::nullopt);
    EXPECT_FALSE(ReplaceFileBytes(folder.Path(L"no-such-folder\\a.ini"), "x"));
    EXPECT_FALSE(ReplaceFileBytes(folder.Path(L"sub"), "x"));
    EXPECT_FALSE(Exists(folder.Wide(L"no-such-folder")));
    EXPECT_FALSE(Exists(folder.Wide(L"sub.tmp")));
}

// A file and a folder whose names contain 0x5C as a second byte ("表").
TEST(Files, JapaneseNamesReachTheFileSystemAsWritten) {
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW(folder.Wide(L"表").c_str(), nullptr));
    const std::string path = folder.Path(L"表") + "\\\x90\xDD\x92\xE8\x95\x5C.ini";  // 設定表.ini
    ASSERT_TRUE(ReplaceFileBytes(path, "x=1"));
    EXPECT_EQ(ReadFileBytes(path), "x=1");

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder.Wide(L"表\\*.ini").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"設定表.ini");
    EXPECT_FALSE(FindNextFileW(search, &found));
    FindClose(search);
}

struct Refusal {
    const char* name;
    // Makes the file unwritable; returns what undoes it.
    std::function<std::function<void()>(const std::wstring& path)> apply;
};

const Refusal kRefusals[] = {
    {"read-only attribute",
     [](const std::wstring& path) -> std::function<void()> {
         SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
         return [path] { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); };
     }},
    {"open elsewhere without write sharing",
     [](const std::wstring& path) -> std::function<void()> {
         HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
         return [held] { CloseHandle(held); };
     }},
};

class FilesRefused : public ::testing::TestWithParam<Refusal> {};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

TEST_P(FilesRefused, ReplaceLeavesTheFileIntact) {
    TempFolder folder;
    const std::string original = "[Main]\r\nkeep=1\r\n";
    ASSERT_TRUE(ReplaceFileBytes(folder.Path(L"locked.ini"), original));
    const std::function<void()> undo = GetParam().apply(folder.Wide(L"locked.ini"));

    HANDLE probe = CreateFileW(folder.Wide(L"locked.ini").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        undo();
        GTEST_SKIP() << "this system opens the file for writing anyway, so there is no refusal to observe";
    }
    EXPECT_FALSE(ReplaceFileBytes(folder.Path(L"locked.ini"), "replaced"));
    EXPECT_FALSE(Exists(folder.Wide(L"locked.ini.tmp")));
    undo();
    EXPECT_EQ(ReadFileBytes(folder.Path(L"locked.ini")), original);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilesRefused, ::testing::ValuesIn(kRefusals), CaseName<Refusal>);

}  // namespace
}  // namespace scankeys
