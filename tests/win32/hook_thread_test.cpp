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

#include <atomic>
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
    // A mouse button message as "button down 3" (1 left, 2 right, 3 middle,
    // 4 and 5 the side buttons); null for any other message.
    static const char* ButtonMessage(UINT message, WPARAM wParam) {
        const bool x2 = HIWORD(wParam) == XBUTTON2;
        switch (message) {
            case WM_LBUTTONDOWN: return "button down 1";
            case WM_LBUTTONUP: return "button up 1";
            case WM_RBUTTONDOWN: return "button down 2";
            case WM_RBUTTONUP: return "button up 2";
            case WM_MBUTTONDOWN: return "button down 3";
            case WM_MBUTTONUP: return "button up 3";
            case WM_XBUTTONDOWN: return x2 ? "button down 5" : "button down 4";
            case WM_XBUTTONUP: return x2 ? "button up 5" : "button up 4";
            default: return nullptr;
        }
    }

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
    // Puts the cursor in the middle of the window, for clicks to land there.
    bool PointAtIt() const {
        RECT client;
        if (!GetClientRect(handle_, &client)) return false;
        POINT middle{client.right / 2, client.bottom / 2};
        return ClientToScreen(handle_, &middle) && SetCursorPos(middle.x, middle.y) &&
               WindowFromPoint(middle) == handle_;
    }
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
        if (self) {
            if (const char* button = ButtonMessage(message, wParam)) {
                self->keys.push_back(button);
                return message == WM_XBUTTONDOWN || message == WM_XBUTTONUP ? TRUE : 0;
            }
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
    const std::vector<SwitchSource> sources{{SwitchSource::kKey, kSwitch}};
    HookThread hook{[this](const HookThread::Event& e) { reports.Add(sources.at(e.source).code, e.down, e.ageMs); }};
};

TEST_F(HookHealth, AHookThreadThatEndedIsSeenAndReplaced) {
    ASSERT_TRUE(hook.Watch(sources));
    EXPECT_TRUE(hook.Working());
    ASSERT_TRUE(PostThreadMessageW(hook.ThreadId(), WM_QUIT, 0, 0));
    EXPECT_TRUE(PumpUntil([&] { return !hook.Working(); }, kPatienceMs));
    ASSERT_TRUE(hook.Watch(sources));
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
        ASSERT_TRUE(hook.Watch(sources));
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

        ASSERT_TRUE(hook.Watch(sources));  // the held thread is left to end when it can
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

// Another program's click, as a switch interface's utility would inject it:
// mouse button 1 to 5, without the program's tag.
void Click(int button, bool down) {
    static const DWORD downFlags[] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN,
                                      MOUSEEVENTF_XDOWN, MOUSEEVENTF_XDOWN};
    static const DWORD upFlags[] = {0, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP,
                                    MOUSEEVENTF_XUP, MOUSEEVENTF_XUP};
    const DWORD data = button == 4 ? XBUTTON1 : button == 5 ? XBUTTON2 : 0;
    mouse_event(down ? downFlags[button] : upFlags[button], 0, 0, data, 0);
}

// The switches of the sources below, reported as "down 1" (the source's
// index in the list), and the window's messages, keys and buttons alike.
class MouseSwitchHook : public SwitchKeyHook {
protected:
    void SetUp() override {
        SwitchKeyHook::SetUp();
        ASSERT_TRUE(window.PointAtIt()) << "the cursor is not over the test window";
    }
    bool WatchSources(Win32Services& on, const std::vector<SwitchSource>& sources) {
        return on.WatchSwitches(sources, [this](const SwitchEvent& e) {
            seen.push_back((e.down ? "down " : "up ") + std::to_string(e.source));
            ages.push_back(e.ageMs);
        });
    }
    void AwaitAll(std::size_t count) {
        EXPECT_TRUE(PumpUntil([&] { return window.keys.size() + seen.size() >= count; }, kPatienceMs))
            << "only " << window.keys.size() + seen.size() << " of " << count << " events arrived";
        Drain();
    }
    Names seen;
    std::vector<std::int64_t> ages;
};

TEST_F(MouseSwitchHook, EachButtonIsTakenAndReportedAsItsSource) {
    for (int button = 1; button <= 5; ++button) {
        window.keys.clear();
        seen.clear();
        ASSERT_TRUE(WatchSources(services, {{SwitchSource::kKey, kSwitch}, {SwitchSource::kMouseButton,
                                                                          static_cast<std::uint8_t>(button)}}))
            << button;
        Click(button, true);
        Click(button, false);
        Inject(kSwitch, true);
        Inject(kSwitch, false);
        AwaitAll(4);
        EXPECT_EQ(seen, (Names{"down 1", "up 1", "down 0", "up 0"})) << "button " << button;
        EXPECT_TRUE(window.keys.empty()) << "button " << button << " reached the window: " << window.keys[0];
        // Another button passes as it is.
        const int other = button == 1 ? 3 : 1;
        Click(other, true);
        Click(other, false);
        AwaitAll(6);
        EXPECT_EQ(window.keys, (Names{"button down " + std::to_string(other), "button up " + std::to_string(other)}))
            << "button " << button;
        EXPECT_TRUE(services.SwitchKeyHookWorks()) << "button " << button;
    }
}

// The report says how long ago the button moved: this thread may be busy.
TEST_F(MouseSwitchHook, AReportHandledLateSaysHowOldItIs) {
    ASSERT_TRUE(WatchSources(services, {{SwitchSource::kMouseButton, 2}}));
    Click(2, true);
    Sleep(400);  // this thread is busy: the hook's thread is not
    AwaitAll(1);
    ASSERT_EQ(seen, Names{"down 0"});
    EXPECT_GE(ages[0], 380);
    EXPECT_LT(ages[0], 2000);
    Click(2, false);
    AwaitAll(2);
    EXPECT_LT(ages[1], 200);
}

// The panel's own clicks pass (a Mouse label clicking the switch's button),
// also while the switch is down; and while the panel holds the button down
// itself (a drag), the switch pressed is still the switch.
TEST_F(MouseSwitchHook, ThePanelsOwnClicksPassAndADragLeavesTheSwitchWorking) {
    ASSERT_TRUE(WatchSources(services, {{SwitchSource::kMouseButton, 1}}));
    services.MouseEvent(kMouseLeftDown);
    services.MouseEvent(kMouseLeftUp);
    AwaitAll(2);
    EXPECT_EQ(window.keys, (Names{"button down 1", "button up 1"}));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(services.SwitchKeyHookWorks());
    EXPECT_TRUE(services.SwitchKeyHookWorks()) << "a second look, after the pressed-since bit";

    services.MouseEvent(kMouseLeftDown);  // the drag begins
    AwaitAll(3);
    Click(1, true);  // the user's switch, meanwhile
    Click(1, false);
    AwaitAll(5);
    EXPECT_EQ(seen, (Names{"down 0", "up 0"}));
    EXPECT_TRUE(services.SwitchKeyHookWorks()) << "the button the panel holds is no fault of the hook";
    services.MouseEvent(kMouseLeftUp);  // the drag ends where the panel says
    AwaitAll(6);
    EXPECT_EQ(window.keys, (Names{"button down 1", "button up 1", "button down 1", "button up 1"}));
    EXPECT_TRUE(services.SwitchKeyHookWorks());
}

// While the system cannot reach the hook (its thread held), a click gets
// past it after the system's time-out; the check sees it, and a new hook
// takes the button again.
TEST_F(MouseSwitchHook, AClickThatGotPastTheHookIsSeen) {
    const std::vector<SwitchSource> middle{{SwitchSource::kMouseButton, 3}};
    HookThread hook{[this](const HookThread::Event& e) {
        seen.push_back((e.down ? "down " : "up ") + std::to_string(e.source));
    }};
    ASSERT_TRUE(hook.Watch(middle));
    ASSERT_TRUE(hook.Working());
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, hook.ThreadId());
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
    Click(3, true);  // returns once the system has given up on the hook
    Click(3, false);
    AwaitAll(2);
    EXPECT_EQ(window.keys, (Names{"button down 3", "button up 3"}));
    EXPECT_FALSE(hook.Working());

    ASSERT_TRUE(hook.Watch(middle));
    ResumeThread(thread);
    CloseHandle(thread);
    EXPECT_TRUE(hook.Working());
    Click(3, true);
    Click(3, false);
    AwaitAll(4);
    EXPECT_EQ(seen, (Names{"down 0", "up 0"}));
    EXPECT_EQ(window.keys.size(), 2u);
    EXPECT_TRUE(hook.Working());
}

// A report of hooks since replaced by others names a source of the old list:
// it is dropped, not given to whatever that index now is.
TEST_F(MouseSwitchHook, AStaleReportIsDropped) {
    ASSERT_TRUE(WatchSources(services, {{SwitchSource::kMouseButton, 3}}));
    Click(3, true);  // posted, not yet handled: nothing pumps here
    Sleep(200);
    ASSERT_TRUE(WatchSources(services, {{SwitchSource::kKey, kSwitch}}));
    Click(3, false);  // passes now: the button is no switch
    AwaitAll(1);
    Drain();
    EXPECT_TRUE(seen.empty()) << seen[0];
    EXPECT_EQ(window.keys, Names{"button up 3"});
}

}  // namespace
}  // namespace scankeys

namespace scankeys {
namespace {

// While a switch is learned every key is reported and none is taken: the
// carer's typing reaches its window; a watched switch is still taken.
TEST_F(SwitchKeyHook, LearningReportsEveryKeyAndTakesNone) {
    std::vector<std::string> learned;
    ASSERT_TRUE(services.WatchForSwitch([&](const SwitchSource& source, bool down, std::int64_t) {
        char text[32];
        wsprintfA(text, "%s %s %u", source.kind == SwitchSource::kKey ? "key" : "mouse", down ? "down" : "up",
                  source.code);
        learned.push_back(text);
    }));
    Inject('W', true);
    Inject('W', false);
    EXPECT_TRUE(PumpUntil([&] { return learned.size() >= 2 && window.keys.size() >= 2; }, kPatienceMs));
    Drain();
    EXPECT_EQ(learned, (Names{"key down 87", "key up 87"}));
    EXPECT_EQ(window.keys, (Names{"down 0x57", "up 0x57"}));
    // The program's own keys are not the user's.
    SendKeys(services, {'E'}, 0);
    EXPECT_TRUE(PumpUntil([&] { return window.keys.size() >= 4; }, kPatienceMs));
    Drain();
    EXPECT_EQ(learned.size(), 2u);
    // Stopped: nothing more is reported.
    ASSERT_TRUE(services.WatchForSwitch(nullptr));
    Inject('W', true);
    Inject('W', false);
    EXPECT_TRUE(PumpUntil([&] { return window.keys.size() >= 6; }, kPatienceMs));
    Drain();
    EXPECT_EQ(learned.size(), 2u);
}

// A joystick of the test's own: Wine has none.
std::atomic<std::uint32_t> fakeButtons{0};
std::atomic<int> fakeReads{0};
std::atomic<unsigned> fakeResult{0};
unsigned ReadFakeJoystick(unsigned, bool, std::uint32_t& buttons) {
    ++fakeReads;
    buttons = fakeButtons;
    return fakeResult;
}

// The hook thread samples the joystick and reports each change here; a
// 50 ms press while this thread sleeps is seen down and up.
TEST(JoystickSampling, AShortPressIsSeenWhileThisThreadIsBusy) {
    std::vector<std::uint32_t> changes;
    HookThread hooks([](const HookThread::Event&) {});
    hooks.readJoystick = ReadFakeJoystick;
    hooks.onJoystick = [&](std::uint32_t buttons, std::uint32_t) { changes.push_back(buttons); };
    fakeButtons = 0;
    fakeResult = 0;
    HookThread::Watching watching;
    watching.joystick = 0;
    ASSERT_TRUE(hooks.Watch(watching));
    ASSERT_TRUE(PumpUntil([&] { return !changes.empty(); }, kPatienceMs)) << "no first reading";
    fakeButtons = 1;
    Sleep(50);
    fakeButtons = 0;
    EXPECT_TRUE(PumpUntil([&] { return changes.size() >= 3; }, kPatienceMs));
    EXPECT_EQ(changes, (std::vector<std::uint32_t>{0, 1, 0}));
    // Not answering reads as no button down.
    fakeButtons = 1;
    ASSERT_TRUE(PumpUntil([&] { return changes.size() >= 4; }, kPatienceMs));
    fakeResult = 165;
    EXPECT_TRUE(PumpUntil([&] { return changes.size() >= 5; }, kPatienceMs));
    EXPECT_EQ(changes.back(), 0u);
    // Stopped: no more reads.
    ASSERT_TRUE(hooks.Watch(HookThread::Watching{}));
    const int reads = fakeReads;
    Sleep(100);
    EXPECT_EQ(fakeReads, reads);
}

}  // namespace
}  // namespace scankeys
