/*
 * Checks how whole files are read and replaced on a real Windows file system, including what
 * happens when a replacement cannot go through. Each test works in a temporary folder of its own
 * and hands the functions Shift_JIS paths, while direct calls with wide paths set up the scene and
 * check the result independently. Most tests also look for leftover temporary files beside the
 * target. A fixture holds a file open to see how a replacement waits and gives up, and a
 * parameterised test makes the file unwritable in different ways and expects its content to
 * survive.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "base/files.h"
#include "platform/win32/wide_paths.h"
#include "platform/win32/wide_text.h"
#include "case_name.h"
#include "win32_test_support.h"

namespace scankeys {
namespace {

using namespace std::string_literals;
using testing::CaseName;

// A private folder under the Windows temporary folder, removed afterwards;
// the program sees its paths as Shift_JIS.
class TempFolder : public testing::TempFolder {
public:
    // A constructor cannot use googletest's fatal assertions, so a folder that could not be made
    // ends the whole test process.
    TempFolder() : testing::TempFolder(L"scankeys-test") {
        if (!Ready()) std::abort();
    }
    std::string Sjis(const std::wstring& name) const { return WideToCp932(Path(name)); }
};

// True for folders as well as files. Any failed query counts as absent, whatever the reason.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(Files, ReplaceCreatesAMissingFileAndLeavesNoTemporary) {
    TempFolder folder;
    // Content that text handling would spoil: line ends, a Shift_JIS letter whose second byte is a
    // backslash, and a null byte. The s suffix keeps what follows the null, where a plain literal
    // would stop.
    const std::string bytes = "[Main]\r\nLabel=\x95\x5C\r\n\0end"s;
    ASSERT_TRUE(ReplaceFileBytes(folder.Sjis(L"new.ini"), bytes));
    EXPECT_EQ(ReadFileBytes(folder.Sjis(L"new.ini")), bytes);
    EXPECT_FALSE(Exists(folder.Path(L"new.ini.tmp")));
}

TEST(Files, ReplaceOverwritesAllOfALongerFile) {
    TempFolder folder;
    ASSERT_TRUE(ReplaceFileBytes(folder.Sjis(L"a.ini"), std::string(100000, 'x')));
    // After 100000 bytes come 5 and then none, so a write that did not shorten the file would
    // leave a tail of x. The empty file must read back as an empty string, not as unreadable.
    for (const std::string bytes : {"short", ""}) {
        ASSERT_TRUE(ReplaceFileBytes(folder.Sjis(L"a.ini"), bytes));
        EXPECT_EQ(ReadFileBytes(folder.Sjis(L"a.ini")), bytes);
        EXPECT_FALSE(Exists(folder.Path(L"a.ini.tmp")));
    }
}

TEST(Files, ReadReportsWhatCannotBeRead) {
    TempFolder folder;
    CreateDirectoryW(folder.Path(L"sub").c_str(), nullptr);
    EXPECT_EQ(ReadFileBytes(folder.Sjis(L"missing.ini")), std::nullopt);
    EXPECT_EQ(ReadFileBytes(folder.Sjis(L"sub")), std::nullopt);
    EXPECT_FALSE(ReplaceFileBytes(folder.Sjis(L"no-such-folder\\a.ini"), "x"));
    // A folder already has this name, so the replacement must fail and also clear away its
    // temporary file, as the last check shows.
    EXPECT_FALSE(ReplaceFileBytes(folder.Sjis(L"sub"), "x"));
    EXPECT_FALSE(Exists(folder.Path(L"no-such-folder")));
    EXPECT_FALSE(Exists(folder.Path(L"sub.tmp")));
}

// A file and a folder whose names contain 0x5C as a second byte ("表").
TEST(Files, JapaneseNamesReachTheFileSystemAsWritten) {
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryW(folder.Path(L"表").c_str(), nullptr));
    // The path now holds 0x95 0x5C 0x5C: the letter's second byte and then the real separator.
    // Code that searched for backslashes byte by byte would split inside the letter.
    const std::string path = folder.Sjis(L"表") + "\\\x90\xDD\x92\xE8\x95\x5C.ini";  // 設定表.ini
    ASSERT_TRUE(ReplaceFileBytes(path, "x=1"));
    EXPECT_EQ(ReadFileBytes(path), "x=1");

    WIN32_FIND_DATAW found;
    // Reading back through the same path could not notice a name garbled the same way twice. The
    // wide search shows the name on disk, and that it is the single match.
    HANDLE search = FindFirstFileW(folder.Path(L"表\\*.ini").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"設定表.ini");
    EXPECT_FALSE(FindNextFileW(search, &found));
    FindClose(search);
}

// The program's folder as the Windows entry registers it: a name that
// Shift_JIS cannot hold is "?" in the program's text, and still reached.
TEST(Files, AFolderShiftJisCannotHoldIsReachedByItsRealName) {
    TempFolder folder;
    const std::wstring real = folder.Path(L"Zoë ✓\\");
    ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
    // Must come before the first use of the path: its "?" cannot occur in a Windows file name, so
    // without the registered name the folder could not be found.
    ProgramWidePaths().Register(real);
    const std::string path = WideToCp932(real) + "\x90\xDD\x92\xE8.ini";  // 設定.ini
    // The first "?" stands for ë, after the folder's own path and the letters Z and o.
    ASSERT_EQ(path.find('?'), folder.Sjis(L"").size() + 2);
    ASSERT_TRUE(ReplaceFileBytes(path, "first"));
    ASSERT_TRUE(ReplaceFileBytes(path, "second"));  // over the file that is there now
    EXPECT_EQ(testing::ReadWholeFile(real + L"設定.ini"), "second");
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadFileBytes(path), "second");
    EXPECT_FALSE(Exists(real + L"設定.ini.tmp"));
}

// Someone else's handle without FILE_SHARE_DELETE (an indexer, a virus
// scanner) keeps any rename out while it is open.
class HeldFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ReplaceFileBytes(Sjis(), original));
        // Others may read and write but not delete, so it is the renaming that this handle blocks.
        held = CreateFileW(Path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { Release(); }
    // May be called twice: the handle is reset, so TearDown does nothing after a test that has
    // released it. It must be closed before the folder is removed.
    void Release() {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }
    std::wstring Path() const { return folder.Path(L"s.ini"); }
    std::string Sjis() const { return folder.Sjis(L"s.ini"); }
    void ExpectNoTemporaries() const {
        EXPECT_FALSE(Exists(Path() + L".tmp"));
        EXPECT_FALSE(Exists(Path() + L".old.tmp"));
    }

    TempFolder folder;
    const std::string original = "[global]\r\nTop=1\r\n";
    HANDLE held = INVALID_HANDLE_VALUE;
};

TEST_F(HeldFile, AReplacementWaitsForAShortHold) {
    std::thread release([this] {
        Sleep(300);
        Release();
    });
    const bool replaced = ReplaceFileBytes(Sjis(), "new");
    // Joined before any check, since destroying a thread that is still joinable ends the process.
    release.join();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(ReadFileBytes(Sjis()), "new");
    ExpectNoTemporaries();
}

TEST_F(HeldFile, AReplacementRefusedByALongHoldLeavesTheFileAsItWas) {
    const ULONGLONG started = GetTickCount64();
    EXPECT_FALSE(ReplaceFileBytes(Sjis(), "new"));
    // The hold lasts through the whole call, so this measures how long the function kept trying.
    // The 300 ms hold above fits well within it.
    EXPECT_GE(GetTickCount64() - started, 900u) << "given up without waiting";
    Release();
    EXPECT_EQ(ReadFileBytes(Sjis()), original);
    ExpectNoTemporaries();
}

TEST(Files, AReplacedFileKeepsItsHiddenAndSystemAttributes) {
    TempFolder folder;
    ASSERT_TRUE(ReplaceFileBytes(folder.Sjis(L"s.ini"), "old"));
    for (const DWORD kept : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        ASSERT_TRUE(SetFileAttributesW(folder.Path(L"s.ini").c_str(), kept));
        const DWORD before = GetFileAttributesW(folder.Path(L"s.ini").c_str());
        // Separates a file system that drops the attribute from a replacement that loses it.
        ASSERT_EQ(before & kept, kept) << "this system does not keep the attribute at all";
        ASSERT_TRUE(ReplaceFileBytes(folder.Sjis(L"s.ini"), "new"));
        // Compares just the bits under test, as others, such as the archive bit, may change.
        EXPECT_EQ(GetFileAttributesW(folder.Path(L"s.ini").c_str()) & kept, kept);
        EXPECT_EQ(ReadFileBytes(folder.Sjis(L"s.ini")), "new");
        EXPECT_FALSE(Exists(folder.Path(L"s.ini.old.tmp")));
    }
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
         // Without this the read-only file could not be deleted with its folder.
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

// Found by googletest through the type's namespace. Without it a failure would print the raw bytes
// of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

TEST_P(FilesRefused, ReplaceLeavesTheFileIntact) {
    TempFolder folder;
    const std::string original = "[Main]\r\nkeep=1\r\n";
    ASSERT_TRUE(ReplaceFileBytes(folder.Sjis(L"locked.ini"), original));
    const std::function<void()> undo = GetParam().apply(folder.Path(L"locked.ini"));

    // Shares reading, because the second case already has a read handle open. Otherwise the probe
    // would be refused for its own sharing mode and prove nothing.
    HANDLE probe = CreateFileW(folder.Path(L"locked.ini").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        // GTEST_SKIP returns from the test, so the undo has to come first.
        undo();
        GTEST_SKIP() << "this system opens the file for writing anyway, so there is no refusal to observe";
    }
    EXPECT_FALSE(ReplaceFileBytes(folder.Sjis(L"locked.ini"), "replaced"));
    EXPECT_FALSE(Exists(folder.Path(L"locked.ini.tmp")));
    undo();
    EXPECT_EQ(ReadFileBytes(folder.Sjis(L"locked.ini")), original);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilesRefused, ::testing::ValuesIn(kRefusals), CaseName<Refusal>);

}  // namespace
}  // namespace scankeys
