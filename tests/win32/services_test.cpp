// Win32Services against the real system: input reaches a window of the
// test's own, the named mutex sees a second copy, and a started program's
// window is found and driven. Needs a display (scripts/wine-session.sh).

#include <gtest/gtest.h>

#include "platform/win32/owned_handle.h"
#include "platform/win32/win32_services.h"
#include "labels/synthesis.h"
#include "platform/win32/com_apartment.h"
#include "text/key_names.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "case_name.h"
#include "win32_test_support.h"

namespace scankeys {
namespace {

using testing::CaseName;

constexpr DWORD kPatienceMs = 3000;
constexpr UINT kEchoMessage = WM_APP + 1;

// One input message as the window saw it.
struct Event {
    UINT message;
    WPARAM key = 0;          // virtual-key code, for key messages
    POINT point = {0, 0};    // client position, for button messages

    bool operator==(const Event& other) const {
        return message == other.message && key == other.key && point.x == other.point.x &&
               point.y == other.point.y;
    }
};

void PrintTo(const Event& e, std::ostream* out) {
    *out << "{message 0x" << std::hex << e.message << ", key 0x" << e.key << std::dec << ", at " << e.point.x
         << "," << e.point.y << "}";
}

// Handles messages until `done` holds or the time is up; true when it holds.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatienceMs) {
    return testing::PumpUntil(done, timeoutMs);
}

// Handles whatever is queued already, without waiting for more.
void Drain() {
    PumpUntil([] { return true; }, 0);
}

// A visible top-level window that logs the key and button messages it gets.
class TestWindow {
public:
    TestWindow() {
        static const ATOM windowClass = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = Proc;
            c.hInstance = GetModuleHandleW(nullptr);
            c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            c.lpszClassName = L"scankeys-test-window";
            return RegisterClassW(&c);
        }();
        handle_ = CreateWindowExW(0, MAKEINTATOM(windowClass), L"scankeys test", WS_OVERLAPPEDWINDOW, 100, 100,
                                  320, 240, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    }
    ~TestWindow() {
        if (handle_) DestroyWindow(handle_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return handle_; }
    WindowHandle Id() const { return reinterpret_cast<WindowHandle>(handle_); }

    // Shows the window and waits until it is the foreground window with focus.
    bool BringToFront() {
        ShowWindow(handle_, SW_SHOW);
        SetForegroundWindow(handle_);
        SetFocus(handle_);
        return PumpUntil([this] { return GetForegroundWindow() == handle_ && GetFocus() == handle_; });
    }

    std::vector<Event> events;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        }
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        switch (message) {
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
                if (self) self->events.push_back({message, wParam});
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                if (self) {
                    self->events.push_back(
                        {message, 0, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}});
                }
                return 0;
            case kEchoMessage:
                return static_cast<LRESULT>(wParam) * 2 + lParam;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    HWND handle_ = nullptr;
};

class Win32ServicesInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(window.Handle(), nullptr);
        ASSERT_TRUE(window.BringToFront()) << "the test window never became the foreground window";
    }

    // Waits for `count` events, then takes in anything queued behind them.
    void AwaitEvents(std::size_t count) {
        EXPECT_TRUE(PumpUntil([&] { return window.events.size() >= count; }))
            << "only " << window.events.size() << " of " << count << " events arrived";
        Drain();
    }

    Win32Services services;
    TestWindow window;
};

TEST_F(Win32ServicesInput, ShiftAArrivesAsFourKeyMessagesInOrder) {
    services.KeybdEvent(kVkShift, 0);
    services.KeybdEvent('A', 0);
    services.KeybdEvent('A', kKeyEventKeyUp);
    services.KeybdEvent(kVkShift, kKeyEventKeyUp);
    AwaitEvents(4);
    const std::vector<Event> expected = {
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_SHIFT}};
    EXPECT_EQ(window.events, expected);
}

TEST_F(Win32ServicesInput, WatchedSwitchKeysLetThePanelsOwnKeysPass) {
    // Keys and mouse buttons together; then keys alone.
    std::vector<SwitchEvent> reported;
    auto report = [&](const SwitchEvent& e) { reported.push_back(e); };
    EXPECT_TRUE(services.WatchSwitches({{SwitchSource::kKey, 'B'}, {SwitchSource::kMouseButton, 3}}, report));
    EXPECT_TRUE(services.WatchSwitches({{SwitchSource::kKey, 'A'}, {SwitchSource::kKey, 'B'}}, report));
    // What the panel types carries the injected flag and reaches the window.
    services.KeybdEvent('B', 0);
    services.KeybdEvent('B', kKeyEventKeyUp);
    AwaitEvents(2);
    EXPECT_EQ(window.events, (std::vector<Event>{{WM_KEYDOWN, 'B'}, {WM_KEYUP, 'B'}}));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(services.WatchSwitches({}, nullptr));
}

TEST(Win32Services, AJoystickThatIsNotThereAnswersNeitherRead) {
    // No joystick can be attached here: every identifier, either call.
    Win32Services services;
    for (unsigned id : {0u, 3u, 15u}) {
        JoystickInfo info;
        info.buttons = 0xABCD;
        EXPECT_NE(services.JoyGetPos(id, info), kJoyErrNoError) << id;
        EXPECT_NE(services.JoyGetPosEx(id, info), kJoyErrNoError) << id;
        EXPECT_EQ(info.buttons, 0xABCDu) << id;  // untouched
    }
}

TEST_F(Win32ServicesInput, LeftClickLandsWhereTheCursorWasPut) {
    RECT client;
    GetClientRect(window.Handle(), &client);
    const POINT inside = {client.right / 2, client.bottom / 2};
    POINT screen = inside;
    ClientToScreen(window.Handle(), &screen);

    services.SetCursorPos(screen.x, screen.y);
    ScreenPoint read;
    ASSERT_TRUE(services.GetCursorPos(read));
    EXPECT_EQ(read.x, screen.x);
    EXPECT_EQ(read.y, screen.y);

    services.MouseEvent(kMouseLeftDown);
    services.MouseEvent(kMouseLeftUp);
    AwaitEvents(2);
    const std::vector<Event> expected = {{WM_LBUTTONDOWN, 0, inside}, {WM_LBUTTONUP, 0, inside}};
    EXPECT_EQ(window.events, expected);
}

// A Keys label with every lock: the modifiers wrap the taps. (Whether a key
// message comes as its system form depends on the modifiers held: only the
// direction and the key are compared.)
TEST_F(Win32ServicesInput, SendKeysWithEveryLockWrapsTheTapsInTheModifiers) {
    SendKeys(services, {'A', 'B'}, 7);
    AwaitEvents(10);
    std::vector<std::pair<bool, WPARAM>> keys;
    for (const Event& e : window.events) keys.emplace_back(e.message == WM_KEYDOWN || e.message == WM_SYSKEYDOWN, e.key);
    const std::vector<std::pair<bool, WPARAM>> expected = {
        {true, VK_SHIFT}, {true, VK_CONTROL}, {true, VK_MENU},     {true, 'A'},        {false, 'A'},
        {true, 'B'},      {false, 'B'},       {false, VK_MENU},    {false, VK_CONTROL}, {false, VK_SHIFT}};
    EXPECT_EQ(keys, expected);
}

struct MouseCase {
    const char* name;
    std::uint8_t code;
    std::vector<UINT> messages;
};

void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.name; }

const MouseCase kMouseCodes[] = {
    {"left click", 1, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"left double", 2, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"middle click", 3, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
    {"middle double", 4, {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP}},
    {"right click", 5, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
    {"right double", 6, {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}},
    {"left down then up", 8, {WM_LBUTTONDOWN}},
    {"middle down then up", 10, {WM_MBUTTONDOWN}},
    {"right down then up", 12, {WM_RBUTTONDOWN}},
};

class MouseActions : public Win32ServicesInput, public ::testing::WithParamInterface<MouseCase> {};

// Every action code of the table gives its button messages, in order, where
// the cursor is; a lone "down" code is followed by its "up" code.
TEST_P(MouseActions, GiveTheirButtonMessagesInOrder) {
    RECT client;
    GetClientRect(window.Handle(), &client);
    POINT at = {client.right / 3, client.bottom / 3};
    const POINT inside = at;
    ClientToScreen(window.Handle(), &at);
    services.SetCursorPos(at.x, at.y);
    std::vector<UINT> expected = GetParam().messages;
    DoMouseAction(services, {GetParam().code});
    if (expected.size() == 1) {
        DoMouseAction(services, {static_cast<std::uint8_t>(GetParam().code + 1)});
        expected.push_back(expected[0] + 1);  // each "up" message follows its "down"
    }
    AwaitEvents(expected.size());
    std::vector<UINT> messages;
    for (const Event& e : window.events) {
        messages.push_back(e.message);
        EXPECT_EQ(e.point.x, inside.x);
        EXPECT_EQ(e.point.y, inside.y);
    }
    EXPECT_EQ(messages, expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, MouseActions, ::testing::ValuesIn(kMouseCodes), CaseName<MouseCase>);

TEST_F(Win32ServicesInput, MoveByTenRightAndTenUp) {
    services.SetCursorPos(400, 300);
    DoMouseAction(services, {37, 10, 246});
    ScreenPoint now;
    ASSERT_TRUE(services.GetCursorPos(now));
    EXPECT_EQ(now.x, 410);
    EXPECT_EQ(now.y, 290);
}

TEST_F(Win32ServicesInput, WindowQueriesAndMessagesReachTheWindow) {
    EXPECT_EQ(services.GetForegroundWindow(), window.Id());
    EXPECT_EQ(services.GetWindowProcessId(window.Id()), GetCurrentProcessId());
    EXPECT_TRUE(services.IsWindowVisible(window.Id()));
    EXPECT_EQ(services.SendWindowMessage(window.Id(), kEchoMessage, 21, -2), 40);

    EXPECT_EQ(services.SendWindowMessage(window.Id(), kWmSysCommand, kScMinimize, 0), 0);
    EXPECT_TRUE(IsIconic(window.Handle()));
    services.SendWindowMessage(window.Id(), kWmSysCommand, kScRestore, 0);
    EXPECT_FALSE(IsIconic(window.Handle()));

    ShowWindow(window.Handle(), SW_HIDE);
    EXPECT_FALSE(services.IsWindowVisible(window.Id()));
}

TEST(Win32Services, EnumWindowsVisitsUntilToldToStop) {
    Win32Services services;
    TestWindow window, another;
    ASSERT_NE(window.Handle(), nullptr);
    ASSERT_NE(another.Handle(), nullptr);

    bool seen = false;
    services.EnumWindows([&](WindowHandle w) {
        if (w == window.Id()) seen = true;
        return !seen;
    });
    EXPECT_TRUE(seen);

    int visits = 0;
    services.EnumWindows([&](WindowHandle) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);

    // An exception from the visitor comes out of EnumWindows, not through the system.
    EXPECT_THROW(services.EnumWindows([](WindowHandle) -> bool { throw std::runtime_error("visit"); }),
                 std::runtime_error);
}

struct MutexCase {
    const char* name;
    std::string first;
    std::string other;  // a different name: it must not collide with `first`
};

void PrintTo(const MutexCase& c, std::ostream* out) { *out << c.name; }

const MutexCase kMutexNames[] = {
    {"program name", "scankeys", "scankeys2"},
    // Differ only in the second byte of the last character; a lossy
    // conversion would turn both into the same name.
    {"Japanese names", "\x83\x58\x83\x4C\x83\x83\x83\x93\x95\x5C", "\x83\x58\x83\x4C\x83\x83\x83\x93\x95\x5B"},
};

class Win32ServicesMutex : public ::testing::TestWithParam<MutexCase> {};

TEST_P(Win32ServicesMutex, SecondCopySeesTheFirstUntilItIsClosed) {
    Win32Services services;
    const MutexCase& c = GetParam();
    bool existed = true;
    const KernelHandle first = services.CreateNamedMutex(c.first, existed);
    ASSERT_NE(first, 0u);
    EXPECT_FALSE(existed);

    const KernelHandle second = services.CreateNamedMutex(c.first, existed);
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(existed);

    const KernelHandle other = services.CreateNamedMutex(c.other, existed);
    ASSERT_NE(other, 0u);
    EXPECT_FALSE(existed);

    services.ReleaseMutex(first);  // not owned: harmless, and the handle stays open
    services.CloseHandle(second);
    services.CloseHandle(other);
    const KernelHandle third = services.CreateNamedMutex(c.first, existed);
    EXPECT_TRUE(existed) << "the first handle is still open";
    services.CloseHandle(third);

    services.CloseHandle(first);
    const KernelHandle fresh = services.CreateNamedMutex(c.first, existed);
    ASSERT_NE(fresh, 0u);
    EXPECT_FALSE(existed) << "every handle was closed";
    services.CloseHandle(fresh);
}

INSTANTIATE_TEST_SUITE_P(Names, Win32ServicesMutex, ::testing::ValuesIn(kMutexNames), CaseName<MutexCase>);

TEST(OwnedHandle, ClosesOnceWhenTheLastOwnerGoes) {
    Win32Services services;
    bool existed = true;
    {
        OwnedHandle outer;
        {
            OwnedHandle inner(services.CreateNamedMutex("scankeys-owned", existed));
            ASSERT_TRUE(inner);
            outer = std::move(inner);
            EXPECT_FALSE(inner);
        }
        OwnedHandle probe(services.CreateNamedMutex("scankeys-owned", existed));
        EXPECT_TRUE(existed) << "the moved-from owner closed the handle";
    }
    OwnedHandle probe(services.CreateNamedMutex("scankeys-owned", existed));
    EXPECT_FALSE(existed) << "the handle outlived its owner";
    EXPECT_FALSE(OwnedHandle(~KernelHandle{0})) << "CreateFile's failure value is no handle";
}

// The way the program drives another program: start it, wait until it is
// ready, find its window by process, minimise and restore it, close it.
TEST(Win32Services, StartsAProgramAndFindsItsWindow) {
    Win32Services services;
    ProcessStart started;
    ASSERT_TRUE(services.StartProcess("notepad.exe", started));
    OwnedHandle process(started.process), thread(started.thread);
    EXPECT_EQ(GetProcessId(reinterpret_cast<HANDLE>(started.process)), started.processId);
    EXPECT_EQ(services.WaitForInputIdle(started.process, 10000), 0u);

    WindowHandle found = 0;
    PumpUntil([&] {
        services.EnumWindows([&](WindowHandle w) {
            if (services.GetWindowProcessId(w) == started.processId && services.IsWindowVisible(w)) found = w;
            return found == 0;
        });
        return found != 0;
    });
    if (found != 0) {
        services.SendWindowMessage(found, kWmSysCommand, kScMinimize, 0);
        EXPECT_TRUE(IsIconic(reinterpret_cast<HWND>(found)));
        services.SendWindowMessage(found, kWmSysCommand, kScRestore, 0);
        EXPECT_FALSE(IsIconic(reinterpret_cast<HWND>(found)));
        services.SendWindowMessage(found, kWmSysCommand, kScClose, 0);
    }
    EXPECT_NE(found, 0u) << "no visible window of the started program";
    if (WaitForSingleObject(reinterpret_cast<HANDLE>(process.Get()), 10000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program did not end after SC_CLOSE";
        TerminateProcess(reinterpret_cast<HANDLE>(process.Get()), 1);
    }
}

TEST(Win32Services, ReportsWhatCannotBeStartedOrOpened) {
    Win32Services services;
    ProcessStart started;
    EXPECT_FALSE(services.StartProcess("scankeys-no-such-program.exe", started));
    EXPECT_EQ(started.process, 0u);
    // ShellExecute's "file not found".
    EXPECT_EQ(services.ShellOpen("scankeys-no-such-file.txt", ""), 2);
}

// The user-interface thread's apartment, which the shell calls need.
TEST(ComApartment, HoldsTheThreadInASingleThreadedApartmentWhileItLives) {
    std::thread([] {
        {
            const ComApartment com;
            EXPECT_TRUE(com.Entered());
            // A single-threaded apartment cannot become a multithreaded one.
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        }
        const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(after, S_OK) << "the apartment was left";
        if (SUCCEEDED(after)) CoUninitialize();
    }).join();
}

}  // namespace
}  // namespace scankeys
