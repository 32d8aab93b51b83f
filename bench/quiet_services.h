/*
 * Replaces the platform below the program, so that a whole form can be built and ticked without
 * touching the desktop. Calls that act on the system do nothing, and questions get a fixed answer
 * with no waiting. Two public members link it to a benchmark: buttons is set before a tick to hold
 * a joystick switch down, and spoken is read before and after the ticks to tell whether text was
 * handed over.
 */
#pragma once
// Services that answer at once and remember nothing, so that a benchmark
// measures the program and not a recorder.

#include "platform/services.h"

namespace scankeys::bench {

class QuietServices final : public Services {
public:
    std::uint32_t buttons = 0;

    KernelHandle CreateNamedMutex(const std::string&, bool& existed) override {
        // Each request looks like the first one for its name, so several forms can be made in one
        // process.
        existed = false;
        return 1;
    }
    void ReleaseMutex(KernelHandle) override {}
    unsigned JoyGetPos(unsigned, JoystickInfo& info) override {
        info.buttons = buttons;
        return kJoyErrNoError;
    }
    unsigned JoyGetPosEx(unsigned, JoystickInfo& info) override {
        info.buttons = buttons;
        return kJoyErrNoError;
    }
    void Beep(std::uint32_t, std::uint32_t) override {}
    void PlayBell(std::uint32_t) override {}
    void KeybdEvent(std::uint8_t, std::uint32_t) override {}
    void MouseEvent(std::uint32_t) override {}
    // Reports success but leaves the point as the caller set it.
    bool GetCursorPos(ScreenPoint&) override { return true; }
    void SetCursorPos(int, int) override {}
    std::intptr_t SendWindowMessage(WindowHandle, unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    WindowHandle GetForegroundWindow() override { return 0; }
    void SetForegroundWindow(WindowHandle) override {}
    bool StartProcess(const std::string&, ProcessStart&) override { return false; }
    std::uint32_t WaitForInputIdle(KernelHandle, std::uint32_t) override { return 0; }
    void CloseHandle(KernelHandle) override {}
    // The callback is not called, as on a desktop with no windows.
    void EnumWindows(const std::function<bool(WindowHandle)>&) override {}
    std::uint32_t GetWindowProcessId(WindowHandle) override { return 0; }
    bool IsWindowVisible(WindowHandle) override { return false; }
    // ShellExecute reports success with a value above 32, so 33 counts as opened.
    std::intptr_t ShellOpen(const std::string&, const std::string&) override { return 33; }
    // Claims to watch but drops the callback, so no switch event arrives this way; presses come
    // through buttons.
    bool WatchSwitches(const std::vector<SwitchSource>&, std::function<void(const SwitchEvent&)>) override {
        return true;
    }
    bool SwitchKeyHookWorks() override { return true; }
    SpeechStart StartSpeech(std::int32_t, std::int32_t, const std::string&) override {
        return {SpeechStart::kVoiceMade, "quiet", ""};
    }
    void Speak(const std::string& text) override { spoken += text.size(); }
    void SayText(const std::string& text) override { spoken += text.size(); }
    void TypeText(const std::string&) override {}
    bool SetStartAtLogon(bool, const std::string&) override { return true; }
    std::size_t spoken = 0;  // so that the texts are really made
};

}  // namespace scankeys::bench
