/*
 * Checks the fake set of operating system services itself: the log it keeps of the calls made to
 * it, and the answers it can be scripted to give. A table of single calls, run as one
 * parameterized test, fixes the exact line each call is logged as and whether it counts as an
 * action. The tests after it cover what takes several calls or scripted state, such as handles,
 * the key hook, window enumeration and the call hook. The tests build their own fakes, but within
 * a test the order of steps matters, because the log, open handles and scripted fields carry over
 * from one step to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fake/fake_services.h"
#include "text/key_names.h"
#include "case_name.h"

namespace scankeys {
namespace {

using testing::CaseName;

// One row of the table: a call to make on a new fake and the single record it must leave. The text
// is compared whole, so digit width, letter case and separators all count. In these rows isAction
// is false for calls that only ask or wait.
struct RecordCase {
    const char* name;
    std::function<void(FakeServices&)> call;
    std::string text;
    bool isAction;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecordCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

// Key codes are padded to two hex digits, mouse flags and message numbers to four, and handles to
// eight, so handle 0x2C reads 0x0000002C. The lParam is signed decimal. The key-up flag changes
// the word to keyup, while another flag is appended as "flags 0x01".
const RecordCase kRecords[] = {
    {"key down", [](FakeServices& s) { s.KeybdEvent(0x41, 0); }, "keydown 0x41", true},
    {"key up", [](FakeServices& s) { s.KeybdEvent(kVkShift, kKeyEventKeyUp); }, "keyup 0x10", true},
    {"unexpected key flags", [](FakeServices& s) { s.KeybdEvent(0x2E, 1); }, "keydown 0x2E flags 0x01", true},
    {"mouse", [](FakeServices& s) { s.MouseEvent(kMouseLeftDown); }, "mouse 0x0002", true},
    {"set cursor", [](FakeServices& s) { s.SetCursorPos(10, -20); }, "cursor 10,-20", true},
    {"beep", [](FakeServices& s) { s.Beep(880, 20); }, "beep 880 20", true},
    {"send message",
     [](FakeServices& s) { s.SendWindowMessage(0x1234, kWmSysCommand, kScMinimize, 0); },
     "sendmessage 0x00001234 0x0112 0xF020 0", true},
    {"send message negative lParam",
     [](FakeServices& s) { s.SendWindowMessage(0xABCDEF01, 0x10, 0x5, -7); },
     "sendmessage 0xABCDEF01 0x0010 0x0005 -7", true},
    {"mutex",
     [](FakeServices& s) {
         // Needed only as the output argument; MutexReportsASecondCopy checks its value.
         bool existed;
         s.CreateNamedMutex("scankeys", existed);
     },
     "mutex scankeys", true},
    {"release mutex", [](FakeServices& s) { s.ReleaseMutex(0x104); }, "releasemutex 0x00000104", true},
    {"create process",
     [](FakeServices& s) {
         ProcessStart started;
         s.StartProcess("\"C:\\a b\\x.exe\" /q", started);
     },
     "createprocess \"C:\\a b\\x.exe\" /q", true},
    {"close handle", [](FakeServices& s) { s.CloseHandle(0x1F0); }, "closehandle 0x000001F0", true},
    {"shell open", [](FakeServices& s) { s.ShellOpen("a.txt", "C:\\d"); }, "shellopen a.txt|C:\\d", true},
    {"joystick",
     [](FakeServices& s) {
         JoystickInfo info;
         s.JoyGetPos(0, info);
     },
     "joystick 0", false},
    {"get cursor",
     [](FakeServices& s) {
         ScreenPoint p;
         s.GetCursorPos(p);
     },
     "getcursorpos", false},
    {"foreground", [](FakeServices& s) { s.GetForegroundWindow(); }, "getforeground", false},
    {"set foreground", [](FakeServices& s) { s.SetForegroundWindow(0x2C); }, "setforeground 0x0000002C", true},
    {"watch key", [](FakeServices& s) { s.WatchSwitches({{SwitchSource::kKey, 0x20}}, nullptr); }, "watchkey 0x20", true},
    {"key hook check", [](FakeServices& s) { s.SwitchKeyHookWorks(); }, "switchkeyhook", false},
    {"wait for input idle", [](FakeServices& s) { s.WaitForInputIdle(0x108, 2000); }, "waitforinputidle 0x00000108 2000",
     false},
    {"enum windows", [](FakeServices& s) { s.EnumWindows([](WindowHandle) { return true; }); }, "enumwindows", false},
    {"window process", [](FakeServices& s) { s.GetWindowProcessId(0x20); }, "windowprocess 0x00000020", false},
    {"window visible", [](FakeServices& s) { s.IsWindowVisible(0x20); }, "iswindowvisible 0x00000020", false},
};

class FakeServicesRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(FakeServicesRecord, RecordsTheCallAsOneLine) {
    FakeServices fake;
    GetParam().call(fake);
    // An assertion that stops the test, because the next lines index calls[0]. It also catches a
    // service that logs twice for one call.
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].text, GetParam().text);
    EXPECT_EQ(fake.calls[0].isAction, GetParam().isAction);
}

// GoogleTest allows only letters, digits and underscores in these name suffixes and needs them
// unique. The row names contain spaces, so they can't serve as they stand.
INSTANTIATE_TEST_SUITE_P(Calls, FakeServicesRecord, ::testing::ValuesIn(kRecords), CaseName<RecordCase>);

// Reads and actions alternate, so a list ordered by kind instead of by time would fail.
TEST(FakeServices, ListsActionsApartFromReadsInOrder) {
    FakeServices fake;
    ScreenPoint p;
    fake.GetCursorPos(p);
    fake.KeybdEvent(0x41, 0);
    fake.GetForegroundWindow();
    fake.KeybdEvent(0x41, kKeyEventKeyUp);
    EXPECT_EQ(fake.Actions(), (std::vector<std::string>{"keydown 0x41", "keyup 0x41"}));
    EXPECT_EQ(fake.All(), (std::vector<std::string>{"getcursorpos", "keydown 0x41", "getforeground", "keyup 0x41"}));
    fake.Clear();
    EXPECT_TRUE(fake.All().empty());
}

TEST(FakeServices, ProcessHandlesAreFreshAndTrackedUntilClosed) {
    FakeServices fake;
    ProcessStart a, b;
    ASSERT_TRUE(fake.StartProcess("a.exe", a));
    ASSERT_TRUE(fake.StartProcess("b.exe", b));
    EXPECT_EQ(a.processId, 1000u);
    EXPECT_EQ(b.processId, 1001u);
    // A set drops duplicates, so a size of 4 proves that both process and both thread handles
    // differ.
    const std::set<KernelHandle> handles = {a.process, a.thread, b.process, b.thread};
    EXPECT_EQ(handles.size(), 4u);
    EXPECT_EQ(fake.openHandles, handles);
    EXPECT_EQ(handles.count(0), 0u);

    // Walks the test's own set, since closing removes entries from openHandles and would disturb a
    // loop over it.
    for (const KernelHandle h : handles) fake.CloseHandle(h);
    EXPECT_TRUE(fake.openHandles.empty());

    // A failed start opens no handle and uses up no id: after 1000 and 1001 the next is still
    // 1002.
    fake.createProcessSucceeds = false;
    ProcessStart failed;
    EXPECT_FALSE(fake.StartProcess("c.exe", failed));
    EXPECT_EQ(failed.process, 0u);
    EXPECT_TRUE(fake.openHandles.empty());
    EXPECT_EQ(fake.nextProcessId, 1002u);
}

TEST(FakeServices, MutexReportsASecondCopy) {
    FakeServices fake;
    // Starts as true so that the first call has to write false. The second call also returns a
    // nonzero handle, so only this flag tells that the name was taken.
    bool existed = true;
    EXPECT_NE(fake.CreateNamedMutex("scankeys", existed), 0u);
    EXPECT_FALSE(existed);
    EXPECT_NE(fake.CreateNamedMutex("scankeys", existed), 0u);
    EXPECT_TRUE(existed);

    FakeServices failing;
    failing.mutexFails = true;
    EXPECT_EQ(failing.CreateNamedMutex("scankeys", existed), 0u);
}

TEST(FakeServices, AnswersReadsAsScripted) {
    FakeServices fake;
    fake.SetCursorPos(5, 6);
    ScreenPoint p;
    ASSERT_TRUE(fake.GetCursorPos(p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    fake.cursorReadable = false;
    EXPECT_FALSE(fake.GetCursorPos(p));

    fake.joystick.buttons = kJoyButton1;
    JoystickInfo info;
    EXPECT_EQ(fake.JoyGetPos(0, info), kJoyErrNoError);
    EXPECT_EQ(info.buttons, kJoyButton1);
    fake.joystickResult = 165;
    // The fake still holds kJoyButton1, so zero buttons here show that a failed read leaves the
    // caller's struct alone.
    JoystickInfo untouched;
    EXPECT_EQ(fake.JoyGetPos(0, untouched), 165u);
    EXPECT_EQ(untouched.buttons, 0u);

    fake.foreground = 0x30;
    fake.waitForInputIdleResult = kWaitTimeout;
    fake.shellOpenResult = 2;
    // The callback's result becomes the answer: 100 + 20 + 3 - 4 = 119. A dropped argument or a
    // lost sign would change the sum.
    fake.onSendWindowMessage = [](WindowHandle w, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
        return static_cast<std::intptr_t>(w + m + wp) + lp;
    };
    EXPECT_EQ(fake.GetForegroundWindow(), 0x30u);
    EXPECT_EQ(fake.WaitForInputIdle(0x104, 10), kWaitTimeout);
    EXPECT_EQ(fake.ShellOpen("x", ""), 2);
    EXPECT_EQ(fake.SendWindowMessage(100, 20, 3, -4), 119);
}

// A refused or dead hook, as tests script them; watching again makes a new hook.
TEST(FakeServices, TheSwitchKeyHookIsRefusedOrDiesAsScripted) {
    FakeServices fake;
    std::vector<std::string> reports;
    auto report = [&](const SwitchEvent& e) {
        reports.push_back((e.down ? "down " : "up ") + std::to_string(e.ageMs));
    };
    const std::vector<SwitchSource> space{{SwitchSource::kKey, 0x20}};
    EXPECT_FALSE(fake.SwitchKeyHookWorks());  // nothing watched
    ASSERT_TRUE(fake.WatchSwitches(space, report));
    EXPECT_TRUE(fake.SwitchKeyHookWorks());
    fake.PressSwitchKey(true, 40);
    fake.PressSwitchKey(false);
    EXPECT_EQ(reports, (std::vector<std::string>{"down 40", "up 0"}));

    // The test never resets this flag itself, so the hook working again below is the doing of the
    // new watch.
    fake.switchKeyHookDead = true;
    EXPECT_FALSE(fake.SwitchKeyHookWorks());
    ASSERT_TRUE(fake.WatchSwitches(space, report));
    EXPECT_TRUE(fake.SwitchKeyHookWorks());

    // A refused watch also leaves the earlier working hook gone, which is why the next press adds
    // no third report.
    fake.switchKeyHookRefused = true;
    EXPECT_FALSE(fake.WatchSwitches(space, report));
    EXPECT_FALSE(fake.SwitchKeyHookWorks());
    fake.PressSwitchKey(true);  // no hook: no report
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_TRUE(fake.WatchSwitches({}, nullptr)) << "giving the key back is never refused";
}

TEST(FakeServices, WindowsAreEnumeratedFromASnapshotUntilStopped) {
    FakeServices fake;
    fake.windows = {{0x10, 7, true}, {0x20, 8, false}, {0x30, 8, true}};
    std::vector<WindowHandle> visited;
    // The list is emptied during the visit to 0x10, yet 0x20 is still visited. Returning false
    // there ends the walk before 0x30.
    fake.EnumWindows([&](WindowHandle w) {
        visited.push_back(w);
        fake.windows.clear();  // the enumeration already under way is not affected
        return w != 0x20;
    });
    EXPECT_EQ(visited, (std::vector<WindowHandle>{0x10, 0x20}));

    fake.windows = {{0x10, 7, true}, {0x20, 8, false}};
    EXPECT_EQ(fake.GetWindowProcessId(0x20), 8u);
    EXPECT_FALSE(fake.IsWindowVisible(0x20));
    EXPECT_TRUE(fake.IsWindowVisible(0x10));
    // An unknown window gives process id 0 and counts as not visible.
    EXPECT_EQ(fake.GetWindowProcessId(0x99), 0u);
    EXPECT_FALSE(fake.IsWindowVisible(0x99));
}

TEST(FakeServices, HookRunsAfterRecordingAndBeforeTheAnswer) {
    FakeServices fake;
    std::vector<std::string> seen;
    // The outer call is logged first, so the hook sees a count of 1. Its nested key event is
    // logged second and enters the hook again with a count of 2; the text check keeps that from
    // nesting further.
    fake.onCall = [&](const FakeCall& call) {
        seen.push_back(call.text + " after " + std::to_string(fake.calls.size()));
        if (call.text == "getforeground") {
            fake.foreground = 0x44;     // scripts this very call's answer
            fake.KeybdEvent(0x20, 0);   // a nested call, recorded after the outer one
        }
    };
    EXPECT_EQ(fake.GetForegroundWindow(), 0x44u);
    EXPECT_EQ(fake.All(), (std::vector<std::string>{"getforeground", "keydown 0x20"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"getforeground after 1", "keydown 0x20 after 2"}));

    // A hook may replace itself while it runs.
    fake.onCall = [&](const FakeCall&) { fake.onCall = nullptr; };
    // The first beep runs the hook, which empties onCall, and the second runs without one.
    // Assigning nullptr destroys the callable stored there, so invoking it directly through that
    // field would destroy it while it runs.
    fake.Beep(1, 1);
    fake.Beep(2, 2);
    EXPECT_FALSE(fake.onCall);
}

TEST(FakeServices, WatchedSwitchesAndJoysticksBeyondTheFirst) {
    FakeServices fake;
    std::vector<std::string> events;
    fake.WatchSwitches({{SwitchSource::kKey, 0x20}, {SwitchSource::kMouseButton, 3}},
                       [&](const SwitchEvent& e) {
                           // The source in an event is a position in the watched list, not a key
                           // or button code: the key is 0 and the mouse button 1.
                           events.push_back(std::to_string(e.source) + (e.down ? " down " : " up ") +
                                            std::to_string(e.ageMs));
                       });
    EXPECT_EQ(fake.switchKey, 0x20);
    EXPECT_TRUE(fake.PressSource({SwitchSource::kMouseButton, 3}, true, 7));
    fake.PressSwitchKey(false);
    EXPECT_FALSE(fake.PressSource({SwitchSource::kMouseButton, 4}, true));  // not watched
    EXPECT_EQ(events, (std::vector<std::string>{"1 down 7", "0 up 0"}));
    fake.WatchSwitches({}, nullptr);
    EXPECT_FALSE(fake.PressSource({SwitchSource::kKey, 0x20}, true));
    // Presses leave no line in the log; only the two watches do, the empty one as key 0x00.
    EXPECT_EQ(fake.Actions(), (std::vector<std::string>{"watchkey 0x20 mouse 3", "watchkey 0x00"}));

    // joyGetPos knows four buttons, joyGetPosEx all 32; onlyJoystick answers alone.
    fake.joystick.buttons = 0x31;
    // 0x31 has bits 0, 4 and 5 set. Keeping the low four bits leaves 0x1, while the extended read
    // returns the whole value.
    JoystickInfo info;
    EXPECT_EQ(fake.JoyGetPos(5, info), kJoyErrNoError);
    EXPECT_EQ(info.buttons, 0x1u);
    EXPECT_EQ(fake.JoyGetPosEx(5, info), kJoyErrNoError);
    EXPECT_EQ(info.buttons, 0x31u);
    // Until now device 5 answered too; from here it gets 165 and only device 2 succeeds.
    fake.onlyJoystick = 2;
    EXPECT_EQ(fake.JoyGetPosEx(5, info), 165u);
    EXPECT_EQ(fake.JoyGetPos(2, info), kJoyErrNoError);
    EXPECT_EQ(fake.All().back(), "joystick 2");
}

}  // namespace
}  // namespace scankeys
