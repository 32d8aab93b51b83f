#pragma once
// The operating-system services that the program uses, behind one interface,
// so that the core never includes an OS header and a test can record and
// script every call. One method per system call; texts are Shift_JIS. No
// method shares a name with a macro of <windows.h>, which would rename it in
// every file that includes both.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scankeys {

// Opaque operating-system handles; 0 means none.
using WindowHandle = std::uintptr_t;  // HWND
using KernelHandle = std::uintptr_t;  // HANDLE

struct JoystickInfo {
    std::uint32_t buttons = 0;  // bit n - 1 is button n; bit kJoyButton1 is button 1
};

// A key or a mouse button that works as a switch, taken system-wide.
struct SwitchSource {
    enum Kind { kKey, kMouseButton };
    Kind kind = kKey;
    // A virtual-key code; or a mouse button: 1 left, 2 right, 3 middle, 4 and 5
    // the side buttons (X1, X2).
    std::uint8_t code = 0;
    bool operator==(const SwitchSource&) const = default;
};

// A watched source went down or up.
struct SwitchEvent {
    std::size_t source = 0;  // its index in the list given to WatchSwitches
    bool down = false;
    std::int64_t ageMs = 0;  // how long before the report it happened
};

struct ScreenPoint {
    int x = 0, y = 0;
};

// What StartSpeech made of the voice it was asked for.
struct SpeechStart {
    enum Result {
        kVoiceMade,
        kNoSpeechApi,   // the speech API cannot be reached (not installed, or no COM)
        kNoVoice,       // no voice is installed
        kVoiceMissing,  // no installed voice has the name asked for
        kVoiceRefused,  // the voice would not take the rate or volume, or speak
    };
    Result result = kNoSpeechApi;
    std::string voice;   // the voice's name (Shift_JIS), as far as it is known
    std::string detail;  // for a person: the call that failed and its result
};

struct ProcessStart {
    KernelHandle process = 0;
    KernelHandle thread = 0;
    std::uint32_t processId = 0;
};

// The published values of the calls below.
constexpr unsigned kJoyErrNoError = 0;
constexpr std::uint32_t kJoyButton1 = 1;
constexpr std::uint32_t kKeyEventKeyUp = 2;
constexpr std::uint32_t kMouseLeftDown = 0x0002, kMouseLeftUp = 0x0004;
constexpr std::uint32_t kMouseRightDown = 0x0008, kMouseRightUp = 0x0010;
constexpr std::uint32_t kMouseMiddleDown = 0x0020, kMouseMiddleUp = 0x0040;
constexpr unsigned kWmSysCommand = 0x0112;
constexpr std::uintptr_t kScMinimize = 0xF020, kScRestore = 0xF120, kScClose = 0xF060;
constexpr std::uint32_t kWaitTimeout = 0x102;

class Services {
public:
    virtual ~Services() = default;

    // CreateMutex (default security, not owned) of a system-wide name; 0 when
    // no handle comes back. alreadyExisted: the name existed before the call.
    virtual KernelHandle CreateNamedMutex(const std::string& name, bool& alreadyExisted) = 0;
    // ReleaseMutex; the handle stays open. The result is of no use to anyone.
    virtual void ReleaseMutex(KernelHandle mutex) = 0;

    // joyGetPos: kJoyErrNoError when the joystick answers, with its state in
    // info (buttons 1 to 4).
    virtual unsigned JoyGetPos(unsigned joystickId, JoystickInfo& info) = 0;
    // joyGetPosEx asking for the buttons only: kJoyErrNoError when the
    // joystick answers, with all 32 buttons in info.buttons.
    virtual unsigned JoyGetPosEx(unsigned joystickId, JoystickInfo& info) = 0;
    // Beep: returns when the tone has ended.
    virtual void Beep(std::uint32_t frequency, std::uint32_t durationMs) = 0;
    // The call bell, once, without waiting for it: the system's exclamation
    // sound (frequency 0) or two loud tones at the frequency.
    virtual void PlayBell(std::uint32_t frequency) = 0;

    // keybd_event with scan code 0, flags 0 (down) or kKeyEventKeyUp, and
    // the program's own tag as extra information: the switch key's hook lets
    // tagged keys pass, and only those.
    virtual void KeybdEvent(std::uint8_t virtualKey, std::uint32_t flags) = 0;
    // mouse_event with one button flag, zero distances and wheel data, and
    // the program's own tag as extra information.
    virtual void MouseEvent(std::uint32_t flags) = 0;
    // GetCursorPos: false when the position cannot be read.
    virtual bool GetCursorPos(ScreenPoint& position) = 0;
    virtual void SetCursorPos(int x, int y) = 0;

    // SendMessageW: returns when the window has handled the message.
    virtual std::intptr_t SendWindowMessage(WindowHandle window, unsigned message,
                                      std::uintptr_t wParam, std::intptr_t lParam) = 0;
    virtual WindowHandle GetForegroundWindow() = 0;
    // SetForegroundWindow: gives the window the foreground and the keyboard.
    virtual void SetForegroundWindow(WindowHandle window) = 0;

    // CreateProcessW with no application name, the command line as given, no
    // inheritance, flags 0, this program's environment and current directory,
    // and a start-up record without flags. False when the call fails.
    virtual bool StartProcess(const std::string& commandLine, ProcessStart& started) = 0;
    // WaitForInputIdle: 0 idle, kWaitTimeout, or any other value when the wait failed.
    virtual std::uint32_t WaitForInputIdle(KernelHandle process, std::uint32_t timeoutMs) = 0;
    virtual void CloseHandle(KernelHandle handle) = 0;

    // EnumWindows: visit is called for each top-level window, in the system's
    // order, until it returns false.
    virtual void EnumWindows(const std::function<bool(WindowHandle)>& visit) = 0;
    // GetWindowThreadProcessId: the identifier of the process that owns the window.
    virtual std::uint32_t GetWindowProcessId(WindowHandle window) = 0;
    virtual bool IsWindowVisible(WindowHandle window) = 0;

    // ShellExecute with no owner, "open", the file, no parameters, the
    // working directory and SW_SHOWNORMAL; returns the shell's result.
    virtual std::intptr_t ShellOpen(const std::string& file, const std::string& directory) = 0;

    // Takes the keys and mouse buttons of sources system-wide (low-level
    // hooks on a thread of their own) and reports their presses and releases
    // to onEvent instead of to any window, on the thread that called this,
    // from its message loop; an event's ageMs is how long before the report
    // it happened. Input that this program synthesises (KeybdEvent,
    // MouseEvent) passes untouched; input injected by any other program
    // counts like the keyboard's and the mouse's. Each call replaces the
    // last; an empty list gives everything back. False when the system
    // refuses a hook (the sources of any other hook are still taken).
    virtual bool WatchSwitches(const std::vector<SwitchSource>& sources,
                               std::function<void(const SwitchEvent&)> onEvent) = 0;
    // Reads the buttons of the joystick on the switches' own thread, every
    // 10 ms while it answers (and once a second while it does not: asking an
    // absent one can be slow), and reports each change to onChange on the
    // thread that called this, from its message loop: the buttons (0 while it
    // does not answer) and how long before the report they were read.
    // allButtons: all 32 (joyGetPosEx), else 1 to 4 (joyGetPos). An empty
    // onChange stops. False when these services cannot sample on a thread of
    // their own: the caller then samples at its own pace.
    virtual bool SampleJoystick(unsigned joystickId, bool allButtons,
                                std::function<void(std::uint32_t buttons, std::int64_t ageMs)> onChange) = 0;
    // While a switch is being learned: every key and mouse button (1 to 5)
    // that goes down or up, system-wide, reported to onEvent on the thread
    // that called this, from its message loop; nothing is taken from the
    // windows, and this program's own input is not reported. The sources of
    // WatchSwitches are taken as before. An empty onEvent stops. False when
    // the system refuses the hooks.
    virtual bool WatchForSwitch(std::function<void(const SwitchSource&, bool down, std::int64_t ageMs)> onEvent) = 0;
    // Whether the hooks of the watched sources still take them: false when
    // nothing is watched, a hook is missing, its thread has ended, or a
    // watched key or button went down for the system without the hook
    // having taken it. Cheap enough for every tick.
    virtual bool SwitchKeyHookWorks() = 0;

    // Makes the voice that Speak uses, dropping any made before: the first
    // installed voice whose name holds voiceName (any letter case), or the
    // system's default one when voiceName is empty; rate -10 to 10, volume 0
    // to 100. Needs COM on the calling thread; Speak goes to the same thread.
    virtual SpeechStart StartSpeech(std::int32_t rate, std::int32_t volume, const std::string& voiceName) = 0;
    // Says the text with the voice StartSpeech made, cutting off whatever it
    // is still saying; returns at once. Without a voice it does nothing.
    virtual void Speak(const std::string& text) = 0;
    // Says what the user chose to say (a say label, the message): the same
    // voice and the same cutting off as Speak.
    virtual void SayText(const std::string& text) = 0;
    // The value "scankeys" of the user's Run key
    // (HKCU\Software\Microsoft\Windows\CurrentVersion\Run), which starts
    // a program at logon: set to the quoted exePath (Shift_JIS, given its
    // folder's real name), or deleted when on is false. False when the
    // registry refuses; deleting a value that is not there succeeds.
    virtual bool SetStartAtLogon(bool on, const std::string& exePath) = 0;
    // Types the text (Shift_JIS) as characters, each UTF-16 unit down and
    // up, whatever the keyboard layout or the IME; tagged as the panel's own.
    virtual void TypeText(const std::string& text) = 0;
};

}  // namespace scankeys
