// One copy at a time: a second start while the first runs only says so and
// ends; once the first has ended, by a close or by force, a start runs.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "case_name.h"
#include "e2e_support.h"

namespace scankeys::e2e {
namespace {

// Starts copies of the program from one folder and checks what a later start does while the first
// copy runs and after it has ended. The first test keeps two copies side by side, dismisses the
// second's box and then closes the first. The parameterised test ends the first copy in the way
// its EndCase gives and takes the next one through to a normal close; there the settings file
// tells whether the first copy got as far as its closing write.
const std::string kNoSheets = FiveKeys(650, 20, 517, 325, false) + "Sheets=0\r\n";

TEST(SingleInstanceE2e, ASecondStartShowsTheBoxAndEndsWhileTheFirstRunsOn) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.WriteSettings(kNoSheets));
    Program first(folder);
    HWND window = first.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared";

    Program second(folder);
    ASSERT_TRUE(second.Started());
    HWND box = second.WaitForBox();
    ASSERT_NE(box, nullptr) << "the second copy showed no message box";
    EXPECT_EQ(TextOf(box), L"scankeys");
    EXPECT_EQ(MessageBoxText(box), L"scankeysはすでに起動されています.");
    // The box is all the second copy shows: no window of the main window's
    // kind was made, shown or hidden.
    const std::wstring mainClass = ClassOf(window);
    for (HWND other : second.TopLevelWindows()) {
        EXPECT_NE(ClassOf(other), mainClass);
        if (other != box) {
            EXPECT_FALSE(IsWindowVisible(other)) << "a window of class " << ::testing::PrintToString(ClassOf(other));
        }
    }

    // The message box is modal, so the second copy can't end by itself until OK is pressed.
    ASSERT_TRUE(PressOk(box));
    EXPECT_EQ(second.WaitForExit(), std::optional<DWORD>(0));

    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(first.MainWindow(), window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.WaitForExit(), std::optional<DWORD>(0));
    // The window was never moved, so the close writes back the same place and size, and the text
    // equals the one written at the start.
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(kNoSheets));
}

struct EndCase {
    const char* name;
    std::function<void(Program&, HWND)> end;
    bool wroteSettings;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class AfterTheFirstE2e : public ::testing::TestWithParam<EndCase> {};

TEST_P(AfterTheFirstE2e, AStartRunsNormally) {
    AppFolder folder{ScankeysExe()};
    ASSERT_TRUE(folder.Ready());
    {
        Program first(folder);
        HWND window = first.WaitForMainWindow();
        ASSERT_NE(window, nullptr) << "no main window appeared";
        GetParam().end(first, window);
        // An end with any exit code will do, because the killed case passes through here as well
        // as the closed one.
        ASSERT_TRUE(first.WaitForExit().has_value()) << "the first copy did not end";
    }
    // The folder starts without a settings file, so one exists now only if the first copy wrote
    // it: expected after "closed", not after "killed".
    EXPECT_EQ(folder.ReadSettings().has_value(), GetParam().wroteSettings);

    Program next(folder);
    HWND window = next.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window appeared after the first copy ended";
    EXPECT_EQ(next.Box(), nullptr) << "message box: " << ::testing::PrintToString(MessageBoxText(next.Box()));
    EXPECT_EQ(TextOf(window), L"scankeys ver.1.0");
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(next.WaitForExit(), std::optional<DWORD>(0));
    // After a kill this copy starts without a file, after a close with the one just written; its
    // window stays put, so both cases must end in the same default text.
    EXPECT_EQ(folder.ReadSettings(), std::optional<std::string>(kDefaultSettings));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AfterTheFirstE2e,
    ::testing::Values(EndCase{"closed", [](Program&, HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }, true},
                      EndCase{"killed", [](Program& program, HWND) { program.Kill(); }, false}),
    scankeys::testing::CaseName<EndCase>);

}  // namespace
}  // namespace scankeys::e2e
