/*
 * Writes each service call down as text first, then works out its answer from the public fields,
 * so a hook run by Record can still change that answer. Calls that alter the system alter the
 * fields too: a cursor or foreground window that was set is what the next read gives. The
 * callbacks handed to WatchSwitches, SampleJoystick and WatchForSwitch are kept, and PressSource,
 * MoveJoystick and PressWhileLearning run them on the caller's thread. Those three return false
 * when no callback is there to take the report.
 */
#include "platform/fake/fake_services.h"

#include <cstdio>

namespace scankeys {
namespace {

// Upper-case hexadecimal with "0x" and at least `digits` digits.
std::string Hex(unsigned long long value, int digits) {
    // A 64-bit value needs at most 19 bytes: "0x", 16 digits and the terminator. `digits` only
    // pads, so 0x12345 with 4 digits still prints whole.
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, value);
    return text;
}

}  // namespace

void FakeServices::Record(std::string text, bool isAction) {
    // Copies, because a nested call from the hook may grow `calls`, and the
    // hook may replace itself.
    const FakeCall call{std::move(text), isAction};
    // Stored before the hook runs, so calls the hook makes are listed after the one that set it
    // off.
    calls.push_back(call);
    if (onCall) {
        const auto hook = onCall;
        hook(call);
    }
}

std::vector<std::string> FakeServices::Actions() const {
    std::vector<std::string> texts;
    for (const FakeCall& call : calls) {
        if (call.isAction) texts.push_back(call.text);
    }
    return texts;
}

std::vector<std::string> FakeServices::All() const {
    std::vector<std::string> texts;
    for (const FakeCall& call : calls) texts.push_back(call.text);
    return texts;
}

// The pointer leads into `windows` and lasts only until that list changes. Callers look up after
// Record, so they see what its hook did to the list, and use the result at once.
const FakeServices::FakeWindow* FakeServices::WindowAt(WindowHandle window) const {
    for (const FakeWindow& candidate : windows) {
        if (candidate.handle == window) return &candidate;
    }
    return nullptr;
}

KernelHandle FakeServices::CreateNamedMutex(const std::string& name, bool& alreadyExisted) {
    Record("mutex " + name, true);
    if (mutexFails) {
        alreadyExisted = false;
        return 0;
    }
    alreadyExisted = mutexExists;
    const KernelHandle handle = NewHandle();
    // Only the handle that made the name is remembered. On a new fake the first call gives 0x104
    // and a second 0x108, with alreadyExisted true; closing 0x108 keeps the name, closing 0x104
    // frees it.
    if (!mutexExists) mutexHandle_ = handle;
    mutexExists = true;
    return handle;
}

void FakeServices::ReleaseMutex(KernelHandle mutex) { Record("releasemutex " + Hex(mutex, 8), true); }

unsigned FakeServices::JoyGetPos(unsigned joystickId, JoystickInfo& info) {
    Record("joystick " + std::to_string(joystickId), false);
    if (onlyJoystick >= 0 && joystickId != static_cast<unsigned>(onlyJoystick)) return 165;
    if (joystickResult != kJoyErrNoError) return joystickResult;
    info = joystick;
    // Buttons 0x12 come back as 0x2 here, while JoyGetPosEx gives 0x12, so a test can tell which
    // of the two was asked.
    info.buttons &= 0xF;  // joyGetPos knows four buttons
    return joystickResult;
}

unsigned FakeServices::JoyGetPosEx(unsigned joystickId, JoystickInfo& info) {
    Record("joystickex " + std::to_string(joystickId), false);
    if (onlyJoystick >= 0 && joystickId != static_cast<unsigned>(onlyJoystick)) return 165;
    // Copies the buttons alone; whatever else the caller's struct holds stays as it was, where
    // JoyGetPos replaces the whole of it.
    if (joystickResult == kJoyErrNoError) info.buttons = joystick.buttons;
    return joystickResult;
}

void FakeServices::Beep(std::uint32_t frequency, std::uint32_t durationMs) {
    Record("beep " + std::to_string(frequency) + " " + std::to_string(durationMs), true);
}

void FakeServices::PlayBell(std::uint32_t frequency) { Record("bell " + std::to_string(frequency), true); }

void FakeServices::KeybdEvent(std::uint8_t virtualKey, std::uint32_t flags) {
    std::string text = (flags & kKeyEventKeyUp ? "keyup " : "keydown ") + Hex(virtualKey, 2);
    // Flags the program never means to send must not vanish from the record.
    if (const std::uint32_t other = flags & ~kKeyEventKeyUp) text += " flags " + Hex(other, 2);
    Record(std::move(text), true);
}

void FakeServices::MouseEvent(std::uint32_t flags) { Record("mouse " + Hex(flags, 4), true); }

bool FakeServices::GetCursorPos(ScreenPoint& position) {
    Record("getcursorpos", false);
    if (!cursorReadable) return false;
    position = cursor;
    return true;
}

void FakeServices::SetCursorPos(int x, int y) {
    Record("cursor " + std::to_string(x) + "," + std::to_string(y), true);
    cursor = {x, y};
}

std::intptr_t FakeServices::SendWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    Record("sendmessage " + Hex(window, 8) + " " + Hex(message, 4) + " " + Hex(wParam, 4) + " " +
               std::to_string(lParam),
           true);
    // Without a scripted handler each message is answered with 0.
    return onSendWindowMessage ? onSendWindowMessage(window, message, wParam, lParam) : 0;
}

WindowHandle FakeServices::GetForegroundWindow() {
    Record("getforeground", false);
    return foreground;
}

void FakeServices::SetForegroundWindow(WindowHandle window) {
    Record("setforeground " + Hex(window, 8), true);
    // Taken without a look at `windows`, so a test may use a handle that is not listed there.
    foreground = window;
}

bool FakeServices::StartProcess(const std::string& commandLine, ProcessStart& started) {
    Record("createprocess " + commandLine, true);
    // A refused start leaves `started` untouched and uses up neither handles nor a process id.
    if (!createProcessSucceeds) return false;
    started.process = NewHandle();
    started.thread = NewHandle();
    started.processId = nextProcessId++;
    // Both handles stay here until CloseHandle gets each of them, so a test can find one left
    // open. Mutex handles are not entered.
    openHandles.insert({started.process, started.thread});
    return true;
}

std::uint32_t FakeServices::WaitForInputIdle(KernelHandle process, std::uint32_t timeoutMs) {
    Record("waitforinputidle " + Hex(process, 8) + " " + std::to_string(timeoutMs), false);
    return waitForInputIdleResult;
}

void FakeServices::CloseHandle(KernelHandle handle) {
    Record("closehandle " + Hex(handle, 8), true);
    openHandles.erase(handle);
    // The test for 0 matters because mutexHandle_ is 0 while no call here has made the name:
    // closing 0 would otherwise clear a mutexExists that the test had set itself.
    if (handle != 0 && handle == mutexHandle_) {
        mutexExists = false;
        mutexHandle_ = 0;
    }
}

void FakeServices::EnumWindows(const std::function<bool(WindowHandle)>& visit) {
    Record("enumwindows", false);
    // A snapshot, as the system takes one: visit may change `windows`.
    const std::vector<FakeWindow> snapshot = windows;
    // A window that visit removes from the list is still visited if its turn is to come, though
    // GetWindowProcessId and IsWindowVisible by then answer 0 and false for it.
    for (const FakeWindow& window : snapshot) {
        if (!visit(window.handle)) break;
    }
}

std::uint32_t FakeServices::GetWindowProcessId(WindowHandle window) {
    Record("windowprocess " + Hex(window, 8), false);
    const FakeWindow* found = WindowAt(window);
    return found ? found->processId : 0;
}

bool FakeServices::IsWindowVisible(WindowHandle window) {
    Record("iswindowvisible " + Hex(window, 8), false);
    const FakeWindow* found = WindowAt(window);
    return found && found->visible;
}

std::intptr_t FakeServices::ShellOpen(const std::string& file, const std::string& directory) {
    Record("shellopen " + file + "|" + directory, true);
    return shellOpenResult;
}

bool FakeServices::WatchSwitches(const std::vector<SwitchSource>& sources,
                                 std::function<void(const SwitchEvent&)> onEvent) {
    std::string text = "watchkey";
    for (const SwitchSource& source : sources) {
        text += source.kind == SwitchSource::kKey ? " " : " mouse ";
        text += source.kind == SwitchSource::kKey ? Hex(source.code, 2) : std::to_string(source.code);
    }
    if (sources.empty()) text += " 0x00";
    Record(std::move(text), true);
    // Read after Record, so a refused attempt is on record as well and the hook may refuse this
    // very one. An empty list gives everything back and cannot be refused.
    const bool refused = !sources.empty() && switchKeyHookRefused;
    watched = refused ? std::vector<SwitchSource>{} : sources;
    // Worked out afresh, so a key from an earlier watch does not linger when only mouse buttons,
    // or nothing, are watched now.
    switchKey = 0;
    for (const SwitchSource& source : watched) {
        if (source.kind == SwitchSource::kKey) {
            switchKey = source.code;
            break;
        }
    }
    // A refusal drops the earlier watch's callback too: nothing is left for PressSource to reach.
    onSwitchEvent_ = watched.empty() ? nullptr : std::move(onEvent);
    // Cleared even after a refusal, but SwitchKeyHookWorks still says false then, since `watched`
    // is empty.
    switchKeyHookDead = false;
    return !refused;
}

bool FakeServices::SwitchKeyHookWorks() {
    Record("switchkeyhook", false);
    return !watched.empty() && !switchKeyHookDead;
}

bool FakeServices::SampleJoystick(unsigned joystickId, bool allButtons,
                                  std::function<void(std::uint32_t, std::int64_t)> onChange) {
    Record(onChange ? "samplejoystick " + std::to_string(joystickId) + (allButtons ? " all" : "") : "samplejoystick stop",
           false);
    // Unless samplesJoystick is set the callback is dropped and MoveJoystick answers false.
    // Stopping gives the same answer as starting, so it does not show whether anything was being
    // sampled.
    onJoystick_ = samplesJoystick ? std::move(onChange) : nullptr;
    return samplesJoystick;
}

bool FakeServices::WatchForSwitch(std::function<void(const SwitchSource&, bool, std::int64_t)> onEvent) {
    // Nothing reaches the desktop: recorded as a read.
    Record(onEvent ? "learnswitch" : "learnswitch stop", false);
    // An empty onEvent ends the watch and is not refused. A refused start also drops the callback
    // of a watch already running.
    const bool refused = onEvent && learningRefused;
    onLearn_ = refused ? nullptr : std::move(onEvent);
    return !refused;
}

bool FakeServices::MoveJoystick(std::uint32_t buttons, std::int64_t ageMs) {
    if (!onJoystick_) return false;
    const auto report = onJoystick_;  // a copy: the report may sample again
    report(buttons, ageMs);
    return true;
}

bool FakeServices::PressWhileLearning(const SwitchSource& source, bool down, std::int64_t ageMs) {
    if (!onLearn_) return false;
    const auto report = onLearn_;  // a copy: learning the switch stops the watch
    report(source, down, ageMs);
    return true;
}

SpeechStart FakeServices::StartSpeech(std::int32_t rate, std::int32_t volume, const std::string& voiceName) {
    Record("speech " + std::to_string(rate) + " " + std::to_string(volume) + " " + voiceName, true);
    // The answer is as scripted, whatever rate, volume or voice was asked for; those show only in
    // the record.
    return speechStart;
}

void FakeServices::Speak(const std::string& text) {
    Record("speak " + text, true);
}

void FakeServices::SayText(const std::string& text) { Record("say " + text, true); }

void FakeServices::TypeText(const std::string& text) { Record("typetext " + text, true); }

bool FakeServices::SetStartAtLogon(bool on, const std::string& exePath) {
    Record(on ? "startatlogon 1 " + exePath : "startatlogon 0", true);
    return startAtLogonWorks;
}

bool FakeServices::PressSource(const SwitchSource& source, bool down, std::int64_t ageMs) {
    // The index reported is the place in the list given to WatchSwitches, by which PanelSwitches
    // finds the switch and slot. If one key is listed for both switches, only its first entry gets
    // the report.
    for (std::size_t i = 0; i < watched.size(); ++i) {
        if (watched[i] == source && onSwitchEvent_) {
            // A copy: the report may watch again, which replaces the callback.
            const auto report = onSwitchEvent_;
            report({i, down, ageMs});
            return true;
        }
    }
    return false;
}

}  // namespace scankeys
