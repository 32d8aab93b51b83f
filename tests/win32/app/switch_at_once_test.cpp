// A press acted on at once (PressAtOnce), with the real hook thread: the
// hook only posts, and the press acts on the user-interface thread from its
// message loop, where no hook procedure ever runs, long before the tick.

#include "app_test_support.h"

namespace scankeys::app_testing {
namespace {

class SwitchAtOnce : public ProgramTest {};

TEST_F(SwitchAtOnce, APressActsOnThisThreadFromItsMessageLoop) {
    WriteSheet(L"k.ini", "k", {"A,1,2,4,60,40,0,1,0x41"});
    WriteSettings({"k.ini"}, "Timer=3000\r\nWait=100\r\nSwitchKey=81\r\nPressAtOnce=1\r\n");
    Start();
    std::vector<DWORD> threads;
    std::vector<std::int32_t> modes;
    form->onSwitchAction = [&] {
        threads.push_back(GetCurrentThreadId());
        modes.push_back(form->scan.scanner.ScanMode);
    };
    const ULONGLONG start = GetTickCount64();
    for (std::size_t press = 1; press <= 3; ++press) {
        GetAsyncKeyState('A');  // clears the pressed-since bit
        // The switch key (Q) as another program injects it.
        keybd_event('Q', 0, 0, 0);
        keybd_event('Q', 0, KEYEVENTF_KEYUP, 0);
        ASSERT_TRUE(PumpUntil([&] { return threads.size() >= press; }, 1000)) << "press " << press;
    }
    EXPECT_TRUE(GetAsyncKeyState('A') & 1) << "the label's key did not pass the hook";
    EXPECT_LT(GetTickCount64() - start, 2500u) << "not before the first tick";
    EXPECT_EQ(threads, std::vector<DWORD>(3, GetCurrentThreadId()));
    EXPECT_EQ(modes, (std::vector<std::int32_t>{ScanItems, ItemSelected, ItemSelected}));
}

}  // namespace
}  // namespace scankeys::app_testing
