// Paths whose names Shift_JIS cannot hold: the program keeps them as
// Shift_JIS text with "?" in them, and gets their real names back at the
// Windows edge.

#include "platform/win32/wide_paths.h"

#include <gtest/gtest.h>

#include "base/sjis.h"
#include "platform/win32/wide_text.h"

namespace scankeys {
namespace {

std::string Sjis(const std::wstring& path) { return WideToCp932(path); }

TEST(WidePaths, AFolderShiftJisCannotHoldGetsItsRealNameBack) {
    WidePaths paths;
    const std::wstring folder = L"C:\\Users\\Zoë\\scankeys ✓\\";
    ASSERT_EQ(Sjis(folder), "C:\\Users\\Zo?\\scankeys ?\\");
    EXPECT_EQ(paths.ToWide(Sjis(folder) + "scankeys.ini"), L"C:\\Users\\Zo?\\scankeys ?\\scankeys.ini")
        << "nothing registered yet";
    paths.Register(folder);
    const struct {
        std::string path;
        std::wstring expected;
    } cases[] = {
        {Sjis(folder) + "scankeys.ini", folder + L"scankeys.ini"},
        {Sjis(folder) + "\x95\x5C\\109.ini", folder + L"表\\109.ini"},  // a Japanese name after it converts as ever
        {Sjis(folder), folder},
        {"C:\\Users\\Zo?\\scankeys ?x\\a.ini", L"C:\\Users\\Zo?\\scankeys ?x\\a.ini"},  // not the same folder
        {"D:\\" + Sjis(folder) + "a.ini", L"D:\\C:\\Users\\Zo?\\scankeys ?\\a.ini"},  // only at the start
    };
    for (const auto& c : cases) EXPECT_EQ(paths.ToWide(c.path), c.expected) << c.path;
}

TEST(WidePaths, OnlyNamesShiftJisCannotHoldAreKept) {
    WidePaths paths;
    paths.Register(L"C:\\data\\表\\");
    paths.Register(L"C:\\data\\表\\");
    // The plain conversion gives it already; "?" stays a "?".
    EXPECT_EQ(paths.ToWide("C:\\data\\?\\a.ini"), L"C:\\data\\?\\a.ini");
}

TEST(WidePaths, TheLongestRegisteredPathWinsAndALaterOneOfTheSameTextReplacesIt) {
    WidePaths paths;
    paths.Register(L"C:\\Zoë\\");
    paths.Register(L"C:\\Zoë\\dö\\");
    EXPECT_EQ(paths.ToWide("C:\\Zo?\\d?\\a.txt"), L"C:\\Zoë\\dö\\a.txt");
    EXPECT_EQ(paths.ToWide("C:\\Zo?\\other\\a.txt"), L"C:\\Zoë\\other\\a.txt");
    paths.Register(L"C:\\Zoé\\");  // the same Shift_JIS text
    EXPECT_EQ(paths.ToWide("C:\\Zo?\\other\\a.txt"), L"C:\\Zoé\\other\\a.txt");
    EXPECT_EQ(paths.ToWide("C:\\Zo?\\d?\\a.txt"), L"C:\\Zoë\\dö\\a.txt");
}

// "表" ends in the byte of "\": a registered name that ends in it does not
// end at a separator.
TEST(WidePaths, ASecondByteOfABackslashIsNoSeparator) {
    WidePaths paths;
    paths.Register(L"C:\\é表");
    ASSERT_EQ(Sjis(L"C:\\é表"), "C:\\?\x95\x5C");
    EXPECT_EQ(paths.ToWide("C:\\?\x95\x5C\\a"), L"C:\\é表\\a");
    EXPECT_EQ(paths.ToWide("C:\\?\x95\x5Cx"), L"C:\\?表x");
}

TEST(WidePaths, AFolderOfAChosenFileIsCutFromItsRealName) {
    WidePaths paths;
    paths.Register(L"C:\\Users\\Zoë\\scankeys ✓\\");
    const std::wstring file = L"C:\\Users\\Zoé\\docs ✓\\résumé ✓.txt";
    paths.Register(file);
    const std::string sjis = Sjis(file);
    EXPECT_EQ(paths.ToWide(sjis), file);
    EXPECT_EQ(paths.PrefixToWide(sjis, ShellDirectory(sjis).size()), L"C:\\Users\\Zoé\\docs ✓");
    EXPECT_EQ(paths.PrefixToWide(sjis, 3), L"C:\\");
    EXPECT_EQ(paths.PrefixToWide(sjis, sjis.size()), file);
    // A pair beyond the basic plane is one "?" in Shift_JIS.
    const std::wstring emoji = L"C:\\a\U0001F600b\\c.txt";
    paths.Register(emoji);
    EXPECT_EQ(paths.PrefixToWide(Sjis(emoji), ShellDirectory(Sjis(emoji)).size()), L"C:\\a\U0001F600b");
}

TEST(WidePaths, TheFolderOfAPath) {
    EXPECT_EQ(WideFolderOf(L"C:\\Users\\Zoë\\scankeys.exe"), L"C:\\Users\\Zoë\\");
    EXPECT_EQ(WideFolderOf(L"Z:/tmp/a.exe"), L"Z:/tmp/");
    EXPECT_EQ(WideFolderOf(L"a.exe"), L"");
}

}  // namespace
}  // namespace scankeys
