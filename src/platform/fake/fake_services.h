#pragma once
// A stand-in for the operating system that records every call, in order, as
// one line of text, and answers from public fields a test can script.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"

namespace scankeys {

struct FakeCall {
    std::string text;
    bool isAction;  // false for calls that only read the system's state
};

class FakeServices final : public Services {
public:
    struct FakeWindow {
        WindowHandle handle;
        std::uint32_t processId;
        bool visible;
    };

    // Every call so far, oldest first.
    std::vector<FakeCall> calls;
    // Runs once a call is recorded and before its result is worked out, so
    // it may script that result or make calls of its own (a nested tick).
    std::function<void(const FakeCall&)> onCall;

    unsigned joystickResult = 0;
    JoystickInfo joystick;  // copied out only when joystickResult is 0
    // -1: every joystick answers as scripted above; otherwise only this one
    // does, and the others say 165, as Windows does without a joystick.
    int onlyJoystick = -1;
    // Reported, then set, by CreateNamedMutex; cleared when the handle that
    // made the name is closed, as the system drops a name with its last handle.
    bool mutexExists = false;
    bool mutexFails = false;   // CreateNamedMutex hands out no handle
    ScreenPoint cursor;
    bool cursorReadable = true;
    WindowHandle foreground = 0;
    std::function<std::intptr_t(WindowHandle, unsigned, std::uintptr_t, std::intptr_t)> onSendWindowMessage;
    bool createProcessSucceeds = true;
    std::uint32_t nextProcessId = 1000;
    std::set<KernelHandle> openHandles;  // process and thread handles not yet closed
    std::uint32_t waitForInputIdleResult = 0;
    std::vector<FakeWindow> windows;  // top-level windows, in EnumWindows order
    std::intptr_t shellOpenResult = 33;

    std::vector<std::string> Actions() const;  // texts of the calls that act
    std::vector<std::string> All() const;      // texts of every call
    void Clear() { calls.clear(); }

    KernelHandle CreateNamedMutex(const std::string& name, bool& alreadyExisted) override;
    void ReleaseMutex(KernelHandle mutex) override;
    unsigned JoyGetPos(unsigned joystickId, JoystickInfo& info) override;
    unsigned JoyGetPosEx(unsigned joystickId, JoystickInfo& info) override;
    void Beep(std::uint32_t frequency, std::uint32_t durationMs) override;
    void PlayBell(std::uint32_t frequency) override;
    void KeybdEvent(std::uint8_t virtualKey, std::uint32_t flags) override;
    void MouseEvent(std::uint32_t flags) override;
    bool GetCursorPos(ScreenPoint& position) override;
    void SetCursorPos(int x, int y) override;
    std::intptr_t SendWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    WindowHandle GetForegroundWindow() override;
    void SetForegroundWindow(WindowHandle window) override;
    bool StartProcess(const std::string& commandLine, ProcessStart& started) override;
    std::uint32_t WaitForInputIdle(KernelHandle process, std::uint32_t timeoutMs) override;
    void CloseHandle(KernelHandle handle) override;
    void EnumWindows(const std::function<bool(WindowHandle)>& visit) override;
    std::uint32_t GetWindowProcessId(WindowHandle window) override;
    bool IsWindowVisible(WindowHandle window) override;
    std::intptr_t ShellOpen(const std::string& file, const std::string& directory) override;
    // Recorded as "watchkey" and each source (" 0x20" a key, " mouse 3" a
    // mouse button), or "watchkey 0x00" when everything is given back.
    bool WatchSwitches(const std::vector<SwitchSource>& sources,
                       std::function<void(const SwitchEvent&)> onEvent) override;
    bool SwitchKeyHookWorks() override;
    // Recorded (as a read) as "samplejoystick <id>" with " all" for all
    // buttons, or "samplejoystick stop"; answers samplesJoystick.
    bool SampleJoystick(unsigned joystickId, bool allButtons,
                        std::function<void(std::uint32_t, std::int64_t)> onChange) override;
    // Recorded (as a read) as "learnswitch", or "learnswitch stop".
    bool WatchForSwitch(std::function<void(const SwitchSource&, bool, std::int64_t)> onEvent) override;
    // Recorded as "speech <rate> <volume> <voiceName>"; answers speechStart.
    SpeechStart StartSpeech(std::int32_t rate, std::int32_t volume, const std::string& voiceName) override;
    // Recorded as "speak <text>" (Shift_JIS), voice or none.
    void Speak(const std::string& text) override;
    void SayText(const std::string& text) override;     // "say <text>"
    void TypeText(const std::string& text) override;    // "typetext <text>"
    // "startatlogon 1 <exePath>" or "startatlogon 0"; answers startAtLogonWorks.
    bool SetStartAtLogon(bool on, const std::string& exePath) override;

    // A watched source as the user would press or release it, reported
    // ageMs after it moved; false when no hook takes it.
    bool PressSource(const SwitchSource& source, bool down, std::int64_t ageMs = 0);
    // The first watched key, likewise.
    void PressSwitchKey(bool down, std::int64_t ageMs = 0) {
        PressSource({SwitchSource::kKey, switchKey}, down, ageMs);
    }
    std::uint8_t switchKey = 0;  // the first watched key, or 0
    // Whether SampleJoystick samples on a thread of its own; the test then
    // moves the joystick with MoveJoystick.
    bool samplesJoystick = false;
    // The sampled joystick's buttons as read ageMs before the report; false
    // when nothing samples it.
    bool MoveJoystick(std::uint32_t buttons, std::int64_t ageMs = 0);
    // A key or mouse button pressed or let go while a switch is learned;
    // false when nothing is learning.
    bool PressWhileLearning(const SwitchSource& source, bool down, std::int64_t ageMs = 0);
    bool learningRefused = false;  // WatchForSwitch gets no hooks
    std::vector<SwitchSource> watched;  // what the hooks take
    bool switchKeyHookRefused = false;  // WatchSwitches gets no hooks: nothing is taken
    // The hooks there are have stopped taking their sources; watching again
    // makes new ones.
    bool switchKeyHookDead = false;
    // What StartSpeech answers: a voice, unless a test refuses one.
    SpeechStart speechStart{SpeechStart::kVoiceMade, "fake voice", ""};
    bool startAtLogonWorks = true;  // what SetStartAtLogon answers

private:
    void Record(std::string text, bool isAction);
    const FakeWindow* WindowAt(WindowHandle window) const;
    KernelHandle NewHandle() { return nextHandle_ += 4; }

    std::function<void(const SwitchEvent&)> onSwitchEvent_;
    std::function<void(std::uint32_t, std::int64_t)> onJoystick_;
    std::function<void(const SwitchSource&, bool, std::int64_t)> onLearn_;
    KernelHandle nextHandle_ = 0x100;
    KernelHandle mutexHandle_ = 0;  // the handle that made the named mutex
};

}  // namespace scankeys
