// Timers on the message loop, and the loop itself: ticks arrive while
// messages are handled, stop when the timer is disabled, and WM_QUIT ends
// Run but is never eaten by ProcessMessages.

#include "base/errors.h"
#include "base/messages.h"
#include "ui/forms.h"
#include "ui/nonvisual.h"
#include "ui_test_support.h"

namespace scankeys::ui::testing {
namespace {

using Timers = UiTest;

// Runs real timers against the message loop and counts the calls of their handlers. Ticks come in
// while PumpUntil, PumpFor or Application::Run handles messages, so a test sets a handler and an
// interval, enables the timer, pumps, and then looks at the counter. The last tests leave timers
// aside and check what ProcessMessages does with a posted quit and with queued messages.
TEST_F(Timers, EnabledTimerTicksUntilDisabled) {
    Timer timer(nullptr);
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.SetInterval(50);
    timer.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; })) << ticks << " ticks";

    timer.SetEnabled(false);
    const int stoppedAt = ticks;
    PumpFor(300);  // six intervals
    EXPECT_EQ(ticks, stoppedAt);
}

TEST_F(Timers, EachTimerTicksItsOwnHandler) {
    Timer fast(nullptr), slow(nullptr);
    int fastTicks = 0, slowTicks = 0;
    fast.onTimer = [&] { ++fastTicks; };
    slow.onTimer = [&] { ++slowTicks; };
    fast.SetInterval(20);
    // A minute is far beyond the 5 seconds PumpUntil waits by default, so a slow tick could come
    // only from a mix-up of the two timers.
    slow.SetInterval(60000);
    fast.SetEnabled(true);
    slow.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return fastTicks >= 3; }));
    EXPECT_EQ(slowTicks, 0);
}

TEST_F(Timers, DestroyedTimerStopsTicking) {
    int ticks = 0;
    {
        Timer timer(nullptr);
        timer.onTimer = [&] { ++ticks; };
        timer.SetInterval(20);
        timer.SetEnabled(true);
        ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));
    }
    const int stoppedAt = ticks;
    PumpFor(150);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST_F(Timers, ErrorOfATickIsShownInTheErrorDisplay) {
    Timer timer(nullptr);
    const std::string message = Sjis(L"タイマーの処理に失敗しました");
    int ticks = 0;
    timer.onTimer = [&] {
        ++ticks;
        timer.SetEnabled(false);  // one error box, not one per tick
        throw Exception(message);
    };
    timer.SetInterval(20);
    // Made before the timer starts: the error box holds this thread until it is closed, so another
    // thread must be ready to press OK.
    DialogWatcher watcher(DialogWatcher::PressOk);
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 1; }));
    const DialogSeen seen = watcher.Seen();
    ASSERT_TRUE(seen.found);
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), Cp932ToWide(messages::ForErrorDisplay(message))),
              seen.texts.end());
}

TEST_F(Timers, RunShowsTheMainFormAndEndsOnTerminate) {
    Form form(nullptr);
    app.SetMainForm(&form);
    Timer timer(nullptr);
    int ticks = 0;
    bool shownWhileRunning = false;
    timer.onTimer = [&] {
        shownWhileRunning = IsWindowVisible(WindowOf(form));
        // Ends on the third tick. The check for exactly 3 below also shows that no tick was
        // handled after Terminate.
        if (++ticks == 3) app.Terminate();
    };
    timer.SetInterval(20);
    timer.SetEnabled(true);
    // A safety net: should Terminate not end the loop, this does, and the test fails.
    static bool rescued;
    rescued = false;
    // A timer procedure can't capture, hence the static flag. With no window, SetTimer picks the
    // id itself, and KillTimer needs the returned one.
    const UINT_PTR rescue = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
        rescued = true;
        PostQuitMessage(1);
    });
    app.Run();
    KillTimer(nullptr, rescue);
    EXPECT_FALSE(rescued);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(shownWhileRunning);
}

TEST_F(Timers, ProcessMessagesLeavesWmQuitForTheMainLoop) {
    PostQuitMessage(7);
    backend.ProcessMessages();
    MSG quit;
    // Finds the quit message still waiting with its exit code, and takes it out of the queue.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
}

TEST_F(Timers, ProcessMessagesHandlesWhatIsQueuedAndReturns) {
    Form form(nullptr);
    int closes = 0;
    form.onClose = [&] { ++closes; };
    for (int i = 0; i < 3; ++i) PostMessageW(WindowOf(form), WM_CLOSE, 0, 0);
    backend.ProcessMessages();
    EXPECT_EQ(closes, 3);
}

}  // namespace
}  // namespace scankeys::ui::testing
