#pragma once
// The real operating system behind the Services interface: each method is
// the one Win32 call its comment in services.h names, nothing more. Each
// object owns its own switch hooks and the thread they run on; make it, and
// watch the switches, on the thread that runs the message loop.

#include <memory>
#include <vector>

#include "platform/services.h"

namespace scankeys {

class HookThread;
class SapiVoice;

class Win32Services final : public Services {
public:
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
    bool WatchSwitches(const std::vector<SwitchSource>& sources,
                       std::function<void(const SwitchEvent&)> onEvent) override;
    bool SwitchKeyHookWorks() override;
    bool SampleJoystick(unsigned joystickId, bool allButtons,
                        std::function<void(std::uint32_t, std::int64_t)> onChange) override;
    bool WatchForSwitch(std::function<void(const SwitchSource&, bool, std::int64_t)> onEvent) override;
    SpeechStart StartSpeech(std::int32_t rate, std::int32_t volume, const std::string& voiceName) override;
    void Speak(const std::string& text) override;
    void SayText(const std::string& text) override;
    void TypeText(const std::string& text) override;
    bool SetStartAtLogon(bool on, const std::string& exePath) override;

    Win32Services();
    ~Win32Services() override;
    Win32Services(const Win32Services&) = delete;
    Win32Services& operator=(const Win32Services&) = delete;

private:
    std::unique_ptr<HookThread> hooks_;  // made on the first watch
    // What the hook thread watches, as the last calls asked; applied at once.
    bool Rewatch();
    std::vector<SwitchSource> sources_;
    int joystick_ = -1;
    bool allButtons_ = false;
    std::function<void(const SwitchEvent&)> onSwitchEvent_;
    std::function<void(std::uint32_t, std::int64_t)> onJoystick_;
    std::function<void(const SwitchSource&, bool, std::int64_t)> onLearn_;
    std::unique_ptr<SapiVoice> voice_;  // made by StartSpeech
};

}  // namespace scankeys
