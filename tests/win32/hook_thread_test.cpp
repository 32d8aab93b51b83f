// The switch key's hook against the real system: the keys it takes and the
// keys it lets pass, reported on this thread from its message loop; two
// services objects with a hook each; and the health check with a hook
// thread that ended or that the system cannot reach. Keys are injected with
// keybd_event, without the program's tag, as a switch interface's utility
// would inject them. Needs a display (scripts/wine-session.sh).

#include <gtest/gtest.h>

#include "platform/win32/hook_thread.h"
#include "platform/win32/win32_services.h"
#include "labels/synthesis.h"

#include <windows.h>

#include <string>
#include <vector>

#include "win32_test_support.h"

namespace scankeys {
namespace {

using testing::PumpUntil;

constexpr DWORD kPatienceMs = 3000;
constexpr BYTE kSwitch = 'Q';

void Drain() { PumpUntil([] { return true; }, 0); }

// Another program's key, as its driver would inject it.
void Inject(BYTE key, bool down) { keybd_event(key, 0, down ? 0 : KEYEVENTF_KEYUP, 0); }

// A focused top-level window that writes down the key messages it gets, as
// "down 0x51" and "up 0x51".
class KeyWindow {
public:
    KeyWindow() {
        static const ATOM windowClass = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = Proc;
            c.hInstance = GetModuleHandleW(nullptr);
            c.lpszClassName = L"scankeys-hook-test-window";
            return RegisterClassW(&c);
        }();
        handle_ = CreateWindowExW(0, MAKEINTATOM(windowClass), L"hook test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120,
                                  120, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), this);
        if (!handle_) return;
        SetForegroundWindow(handle_);
        SetFocus(handle_);
        focused_ = PumpUntil([this] { return GetForegroundWindow() == handle_ && GetFocus() == handle_; }, kPatienceMs);
    }
    ~KeyWindow() {
        if (handle_) DestroyWindow(handle_);
    }
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;

    bool Focused() const { return focused_; }
    std::vector<std::string> keys;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && (message == WM_KEYDOWN || message == WM_KEYUP)) {
            char text[16];
            wsprintfA(text, "%s 0x%02X", message == WM_KEYDOWN ? "down" : "up", static_cast<unsigned>(wParam));
            self->keys.push_back(text);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND handle_ = nullptr;
    bool focused_ = false;
};

// What the hook reported, as "down 0x51 on this thread".
struct Reports {
    std::vector<std::string> seen;
    std::vector<std::uint32_t> ages;
    void Add(std::uint8_t key, bool down, std::uint32_t ageMs) {
        char text[48];
        wsprintfA(text, "%s 0x%02X%s", down ? "down" : "up", key,
                  GetCurrentThreadId() == thread ? "" : " on another thread");
        seen.push_back(text);
        ages.push_back(ageMs);
    }
    DWORD thread = GetCurrentThreadId();
};

using Names = std::vector<std::string>;

class SwitchKeyHook : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.Focused()) << "the test window never got the focus"; }
    // Watches the key on the services given, reporting here.
    bool Watch(Win32Services& on, BYTE key) {
        return on.WatchSwitches({{SwitchSource::kKey, key}}, [this, key](const SwitchEvent& e) {
            reports.Add(key, e.down, static_cast<std::uint32_t>(e.ageMs));
        });
    }
    // Waits until the window and the hook together have seen `count` events.
    void Await(std::size_t count) {
        EXPECT_TRUE(PumpUntil([&] { return window.keys.size() + reports.seen.size() >= count; }, kPatienceMs))
            << "only " << window.keys.size() + reports.seen.size() << " of " << count << " events arrived";
        Drain();
    }

    KeyWindow window;
    Reports reports;
    Win32Services services;
};

TEST_F(SwitchKeyHook, AnotherProgramsKeyIsTakenAndReportedOnThisThread) {
    ASSERT_TRUE(Watch(services, kSwitch));
    Inject(kSwitch, true);
    Inject(kSwitch, false);
    Await(2);
    EXPECT_EQ(reports.seen, (Names{"down 0x51", "up 0x51"}));
    EXPECT_TRUE(window.keys.empty()) << "the switch reached the focused window";
    // Other keys pass as they are.
    Inject('W', true);
    Inject('W', false);
    Await(4);
    EXPECT_EQ(window.keys, (Names{"down 0x57", "up 0x57"}));
    EXPECT_TRUE(services.SwitchKeyHookWorks());
}

TEST_F(SwitchKeyHook, TheProgramsOwnKeysPassAndLeaveTheHookWorking) {
    ASSERT_TRUE(Watch(services, kSwitch));
    SendKeys(services, {kSwitch, kSwitch}, 0);  // a Keys label that types the switch key's code
    Await(4);
    EXPECT_EQ(window.keys, (Names{"down 0x51", "up 0x51", "down 0x51", "up 0x51"}));
    EXPECT_TRUE(reports.seen.empty());
    EXPECT_TRUE(services.SwitchKeyHookWorks());
    EXPECT_TRUE(services.SwitchKeyHookWorks()) << "a second look, after the pressed-since bit";
    // Held down by the program itself: the system shows it down, and that is
    // no fault of the hook.
    services.KeybdEvent(kSwitch, 0);
    Await(5);
    EXPECT_TRUE(services.SwitchKeyHookWorks());
    services.KeybdEvent(kSwitch, kKeyEventKeyUp);
    Await(6);
    EXPECT_TRUE(services.SwitchKeyHookWorks());
}

// The report says how long ago the key moved: this thread may be busy.
TEST_F(SwitchKeyHook, AReportHandledLateSaysHowOldItIs) {
    ASSERT_TRUE(Watch(services, kSwitch));
    Inject(kSwitch, true);
    Sleep(400);  // this thread is busy: the hook's thread is not
    Await(1);
    ASSERT_EQ(reports.seen, Names{"down 0x51"});
    EXPECT_GE(reports.ages[0], 380u);
    Inject(kSwitch, false);
    Await(2);
}

TEST_F(SwitchKeyHook, EachServicesObjectOwnsItsHook) {
    ASSERT_TRUE(Watch(services, kSwitch));
    {
        Win32Services other;
        ASSERT_TRUE(Watch(other, 'W'));
        Inject('W', true);
        Inject('W', false);
        Await(2);
    }  // its hook goes, and only its
    Inject(kSwitch, true);
    Inject(kSwitch, false);
    Await(4);
    EXPECT_EQ(reports.seen, (Names{"down 0x57", "up 0x57", "down 0x51", "up 0x51"}));
    EXPECT_TRUE(window.keys.empty());
    EXPECT_TRUE(services.SwitchKeyHookWorks());
}

TEST_F(SwitchKeyHook, NoSourcesGiveTheKeyBack) {
    ASSERT_TRUE(Watch(services, kSwitch));
    ASSERT_TRUE(services.WatchSwitches({}, nullptr));
    EXPECT_FALSE(services.SwitchKeyHookWorks());
    Inject(kSwitch, true);
    Inject(kSwitch, false);
    Await(2);
    EXPECT_EQ(window.keys, (Names{"down 0x51", "up 0x51"}));
    EXPECT_TRUE(reports.seen.empty());
}

class HookHealth : public SwitchKeyHook {
protected:
    HookThread hook{[this](const HookThread::KeyEvent& e) { reports.Add(e.key, e.down, e.ageMs); }};
};

TEST_F(HookHealth, AHookThreadThatEndedIsSeenAndReplaced) {
    ASSERT_TRUE(hook.Watch({kSwitch}));
    EXPECT_TRUE(hook.Working());
    ASSERT_TRUE(PostThreadMessageW(hook.ThreadId(), WM_QUIT, 0, 0));
    EXPECT_TRUE(PumpUntil([&] { return !hook.Working(); }, kPatienceMs));
    ASSERT_TRUE(hook.Watch({kSwitch}));
    EXPECT_TRUE(hook.Working());
    Inject(kSwitch, true);
    Inject(kSwitch, false);
    Await(2);
    EXPECT_EQ(reports.seen, (Names{"down 0x51", "up 0x51"}));
    EXPECT_TRUE(window.keys.empty());
}

// While the system cannot reach the hook (its thread held here; on Windows
// the system would in the end remove it), the switch key gets past it after
// the system's time-out. The check sees it, whether the key is still down
// or was only pressed since the last look; a new hook takes the key again
// and leaves the window the up of the down it saw.
TEST_F(HookHealth, AKeyThatGotPastTheHookIsSeen) {
    for (const bool released : {false, true}) {
        ASSERT_TRUE(hook.Watch({kSwitch}));
        ASSERT_TRUE(hook.Working());
        window.keys.clear();
        reports.seen.clear();
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, hook.ThreadId());
        ASSERT_NE(thread, nullptr);
        ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
        Inject(kSwitch, true);  // returns once the system has given up on the hook
        if (released) Inject(kSwitch, false);
        Await(released ? 2 : 1);
        EXPECT_EQ(window.keys, released ? (Names{"down 0x51", "up 0x51"}) : Names{"down 0x51"});
        EXPECT_FALSE(hook.Working()) << (released ? "pressed since the last look" : "down now");

        ASSERT_TRUE(hook.Watch({kSwitch}));  // the held thread is left to end when it can
        ResumeThread(thread);
        CloseHandle(thread);
        EXPECT_TRUE(hook.Working());
        if (!released) Inject(kSwitch, false);
        Inject(kSwitch, true);
        Inject(kSwitch, false);
        Await(4);
        EXPECT_EQ(window.keys, (Names{"down 0x51", "up 0x51"})) << "released " << released;
        EXPECT_EQ(reports.seen, (Names{"down 0x51", "up 0x51"})) << "released " << released;
        EXPECT_TRUE(hook.Working());
    }
}

}  // namespace
}  // namespace scankeys
