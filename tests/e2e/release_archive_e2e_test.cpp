// The release as a user gets it: scankeys.exe started from the folder the
// archive was unpacked into (SCANKEYS_RELEASE_DIR), with the samples beside
// it. It shows its window with the sample sheets and closes cleanly, writing
// its five keys into the sample settings and nothing else into the folder.

#include "e2e_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <set>

namespace scankeys::e2e {
namespace {

std::wstring ReleaseFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"SCANKEYS_RELEASE_DIR", folder, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? L"" : folder;
}

std::set<std::wstring> FilesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.insert(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The settings text with the key's line given the value, as the close
// writes it: nothing else on the line or in the file changes.
std::string WithValue(std::string text, const std::string& key, int value) {
    const std::string line = "\n" + key + "=";
    const auto at = text.find(line);
    if (at == std::string::npos) return text + " (no " + key + ")";
    const auto from = at + line.size();
    const auto end = text.find_first_of("\r\n", from);
    return text.replace(from, end - from, std::to_string(value));
}

TEST(ReleaseArchiveE2e, TheUnpackedProgramStartsWithTheSamplesAndClosesWritingItsFiveKeys) {
    const std::wstring folder = ReleaseFolder();
    ASSERT_FALSE(folder.empty()) << "SCANKEYS_RELEASE_DIR names no folder";
    const std::wstring settings = folder + L"\\scankeys.ini";
    const std::optional<std::string> before = ReadWholeFile(settings);
    ASSERT_TRUE(before) << "no scankeys.ini in the archive";
    const std::set<std::wstring> files = FilesIn(folder);

    Program program(folder + L"\\scankeys.exe");
    ASSERT_TRUE(program.Started());
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";
    if (HWND box = program.Box()) ADD_FAILURE() << "an error: " << MessageBoxText(box);
    EXPECT_EQ(TextOf(window), L"scankeys ver.1.0");
    HWND tabs = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(TabCaptions(program, tabs), (std::vector<std::wstring>{L"五十音", L"109キー", L"マウス", L"道具"}));

    SetWindowPos(window, nullptr, 130, 140, 610, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return Bounds(window) == Bounds(130, 140, 610, 420); }, 5000)) << Bounds(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), std::optional<DWORD>(0)) << "the close was refused";

    std::string expected = *before;
    for (const auto& [key, value] : {std::pair{"Top", 140}, {"Left", 130}, {"Width", 610}, {"Height", 420}})
        expected = WithValue(expected, key, value);
    EXPECT_NE(expected, *before) << "the samples' settings should place the window elsewhere";
    EXPECT_EQ(ReadWholeFile(settings), std::optional<std::string>(expected));
    EXPECT_EQ(FilesIn(folder), files) << "the close left files behind";
}

}  // namespace
}  // namespace scankeys::e2e
