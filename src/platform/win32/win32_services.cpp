/*
 * Carries out the program's system services with Win32 calls. Shift_JIS text and paths become
 * UTF-16 before they reach a "W" function, and handles cross the interface as plain integers. The
 * three ways of watching switches share one HookThread: each stores its request in members, and
 * Rewatch then starts, updates or ends the thread to suit all of them together. Speech goes to a
 * SapiVoice that StartSpeech creates, so Speak is silent until a start has succeeded. Keys and
 * mouse events sent from here carry kOwnInputTag as their extra information.
 */
#include "platform/win32/win32_services.h"

#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/win32/hook_thread.h"
#include "platform/win32/sapi_voice.h"
#include "platform/win32/wide_paths.h"
#include "platform/win32/wide_text.h"

namespace scankeys {
namespace {

HANDLE ToHandle(KernelHandle handle) { return reinterpret_cast<HANDLE>(handle); }
KernelHandle FromHandle(HANDLE handle) { return reinterpret_cast<KernelHandle>(handle); }
HWND ToWindow(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle FromWindow(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// EnumWindows' callback must not let an exception cross the system's frames;
// it is kept here and thrown again once EnumWindows has returned.
struct EnumContext {
    // Borrowed: EnumWindows calls back before it returns, so the caller's function outlives its
    // use.
    const std::function<bool(WindowHandle)>* visit;
    std::exception_ptr error;
};

// FALSE ends the enumeration, so a visitor stops it by returning false, and an exception stops it
// too.
BOOL CALLBACK VisitWindow(HWND window, LPARAM context) {
    auto& enumContext = *reinterpret_cast<EnumContext*>(context);
    try {
        return (*enumContext.visit)(FromWindow(window)) ? TRUE : FALSE;
    } catch (...) {
        enumContext.error = std::current_exception();
        return FALSE;
    }
}

}  // namespace

KernelHandle Win32Services::CreateNamedMutex(const std::string& name, bool& alreadyExisted) {
    const std::wstring wideName = Cp932ToWide(name);
    ::SetLastError(0);  // a stale ERROR_ALREADY_EXISTS would report a second copy
    // FALSE: the caller does not own the mutex on return. If the name exists, the handle is still
    // valid and refers to the existing mutex.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, wideName.c_str());
    // Read straight after the call, before another system call can overwrite the last error.
    alreadyExisted = ::GetLastError() == ERROR_ALREADY_EXISTS;
    return FromHandle(mutex);
}

void Win32Services::ReleaseMutex(KernelHandle mutex) { ::ReleaseMutex(ToHandle(mutex)); }

unsigned Win32Services::JoyGetPos(unsigned joystickId, JoystickInfo& info) {
    JOYINFO state{};
    const MMRESULT result = ::joyGetPos(joystickId, &state);
    // On failure info keeps its old buttons, so the caller must look at the result first.
    if (result == JOYERR_NOERROR) info.buttons = state.wButtons;
    return result;
}

unsigned Win32Services::JoyGetPosEx(unsigned joystickId, JoystickInfo& info) {
    JOYINFOEX state{};
    // The system uses dwSize to tell which structure it was given, so it must be set before the
    // call.
    state.dwSize = sizeof state;
    state.dwFlags = JOY_RETURNBUTTONS;
    const MMRESULT result = ::joyGetPosEx(joystickId, &state);
    if (result == JOYERR_NOERROR) info.buttons = state.dwButtons;
    return result;
}

// Returns only when the tone has ended; PlayBell is the one that does not wait.
void Win32Services::Beep(std::uint32_t frequency, std::uint32_t durationMs) { ::Beep(frequency, durationMs); }

namespace {

// Two tones of 200 ms with a gap, as a WAV file in memory (8 kHz, 8 bits):
// PlaySound plays it without waiting, which Beep cannot.
const std::vector<char>& BellSound(std::uint32_t frequency) {
    // Static because PlaySound goes on reading these bytes after PlayBell has returned.
    static std::vector<char> wav;
    static std::uint32_t madeFor = 0;
    if (madeFor == frequency && !wav.empty()) return wav;
    // In samples: a tone is 8000 / 5 = 1600 (200 ms) and the gap 8000 / 10 = 800 (100 ms), so the
    // whole sound is 4000 samples, half a second.
    constexpr std::uint32_t kRate = 8000, kTone = kRate / 5, kGap = kRate / 10;
    const std::uint32_t samples = 2 * kTone + kGap;
    // WAV numbers are little-endian: 4036 (0x0FC4) is written as C4 0F 00 00.
    auto put32 = [](std::vector<char>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::vector<char>& out, std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    std::vector<char> made;
    made.insert(made.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36, plus one byte a sample, so 4036.
    put32(made, 36 + samples);
    made.insert(made.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(made, 16);
    put16(made, 1);  // PCM
    put16(made, 1);  // mono
    put32(made, kRate);
    put32(made, kRate);  // bytes a second
    // Bytes in one sample frame; the next field is the bits in a sample.
    put16(made, 1);
    put16(made, 8);
    made.insert(made.end(), {'d', 'a', 't', 'a'});
    put32(made, samples);
    // Samples in one wave: 880 Hz gives 8000 / 880 = 9, 4 high and 5 low. The inner max avoids a
    // division by zero; the outer keeps at least one high and one low sample, so every frequency
    // above 4000 Hz sounds as 4000.
    const std::uint32_t period = std::max<std::uint32_t>(2, kRate / std::max<std::uint32_t>(frequency, 1));
    for (std::uint32_t i = 0; i < samples; ++i) {
        const bool sounding = i < kTone || i >= kTone + kGap;
        const bool high = (i % period) < period / 2;  // a square wave: loud at any volume
        // 8-bit WAV samples are unsigned with silence at 128; 250 and 6 lie 122 above and below
        // it.
        made.push_back(static_cast<char>(sounding ? (high ? 250 : 6) : 128));
    }
    ::PlaySoundW(nullptr, nullptr, 0);  // the old sound must not play from freed memory
    // The old bytes go to made and are freed on return, which is why the sound is stopped first.
    wav.swap(made);
    madeFor = frequency;
    return wav;
}

}  // namespace

void Win32Services::PlayBell(std::uint32_t frequency) {
    // Zero asks for the system's exclamation sound. SND_ALIAS_ID means the pointer argument holds
    // a number, not the address of a name.
    if (frequency == 0) {
        ::PlaySoundW(reinterpret_cast<LPCWSTR>(SND_ALIAS_SYSTEMEXCLAMATION), nullptr, SND_ALIAS_ID | SND_ASYNC);
        return;
    }
    ::PlaySoundW(reinterpret_cast<LPCWSTR>(BellSound(frequency).data()), nullptr, SND_MEMORY | SND_ASYNC);
}

void Win32Services::KeybdEvent(std::uint8_t virtualKey, std::uint32_t flags) {
    ::keybd_event(virtualKey, 0, flags, kOwnInputTag);
}

// Zero movement: a button event acts wherever the pointer is.
void Win32Services::MouseEvent(std::uint32_t flags) { ::mouse_event(flags, 0, 0, 0, kOwnInputTag); }

bool Win32Services::GetCursorPos(ScreenPoint& position) {
    POINT point{};
    // On failure position is left as it was.
    if (!::GetCursorPos(&point)) return false;
    position = {point.x, point.y};
    return true;
}

void Win32Services::SetCursorPos(int x, int y) { ::SetCursorPos(x, y); }

std::intptr_t Win32Services::SendWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    // Waits until the window has handled the message, so a window that does not respond holds up
    // the caller.
    return ::SendMessageW(ToWindow(window), message, wParam, lParam);
}

WindowHandle Win32Services::GetForegroundWindow() { return FromWindow(::GetForegroundWindow()); }

void Win32Services::SetForegroundWindow(WindowHandle window) { ::SetForegroundWindow(ToWindow(window)); }

bool Win32Services::StartProcess(const std::string& commandLine, ProcessStart& started) {
    // CreateProcessW may write into the command line, so it gets its own copy.
    const std::wstring wide = Cp932ToWide(commandLine);
    std::vector<wchar_t> buffer(wide.begin(), wide.end());
    // The range copied above leaves out the terminator, which CreateProcessW needs.
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With no application name, the program is taken from the start of the command line, so a path
    // with blanks should come quoted.
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return false;
    }
    // Both handles now belong to the caller, who must pass each to CloseHandle.
    started.process = FromHandle(process.hProcess);
    started.thread = FromHandle(process.hThread);
    started.processId = process.dwProcessId;
    return true;
}

std::uint32_t Win32Services::WaitForInputIdle(KernelHandle process, std::uint32_t timeoutMs) {
    return ::WaitForInputIdle(ToHandle(process), timeoutMs);
}

void Win32Services::CloseHandle(KernelHandle handle) { ::CloseHandle(ToHandle(handle)); }

void Win32Services::EnumWindows(const std::function<bool(WindowHandle)>& visit) {
    EnumContext context{&visit, nullptr};
    ::EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&context));
    // Safe only here, with the system's frames gone from the stack.
    if (context.error) std::rethrow_exception(context.error);
}

std::uint32_t Win32Services::GetWindowProcessId(WindowHandle window) {
    // Stays 0 when the window no longer exists.
    DWORD processId = 0;
    ::GetWindowThreadProcessId(ToWindow(window), &processId);
    return processId;
}

bool Win32Services::IsWindowVisible(WindowHandle window) { return ::IsWindowVisible(ToWindow(window)) != FALSE; }

// When file begins with directory, the folder is cut by its byte count: "C:\Zo?\" is the first 7
// bytes of "C:\Zo?\a.txt". An empty directory also takes this way, with 0 bytes, and ends as a
// null argument.
std::intptr_t Win32Services::ShellOpen(const std::string& file, const std::string& directory) {
    const std::wstring wideFile = PathToWide(file);
    // The file's own folder is cut from the file's real name.
    const std::wstring wideDirectory = file.compare(0, directory.size(), directory) == 0
                                           ? ProgramWidePaths().PrefixToWide(file, directory.size())
                                           : PathToWide(directory);
    // An empty directory means "none" (the current one), not the path "".
    HINSTANCE result = ::ShellExecuteW(nullptr, L"open", wideFile.c_str(), nullptr,
                                       wideDirectory.empty() ? nullptr : wideDirectory.c_str(), SW_SHOWNORMAL);
    // Not a real handle: a value above 32 means success, a lower one is an error code.
    return reinterpret_cast<std::intptr_t>(result);
}

Win32Services::Win32Services() = default;

// Defined here, where HookThread and SapiVoice are complete types, as deleting the objects in
// hooks_ and voice_ requires.
Win32Services::~Win32Services() = default;

bool Win32Services::WatchSwitches(const std::vector<SwitchSource>& sources,
                                  std::function<void(const SwitchEvent&)> onEvent) {
    // An empty list ends this watch and drops its callback; the joystick and learning requests
    // stay as they are.
    onSwitchEvent_ = sources.empty() ? nullptr : std::move(onEvent);
    sources_ = sources;
    return Rewatch();
}

bool Win32Services::SampleJoystick(unsigned joystickId, bool allButtons,
                                   std::function<void(std::uint32_t, std::int64_t)> onChange) {
    onJoystick_ = std::move(onChange);
    // A null callback stops the sampling, and -1 is how Rewatch sees that no joystick is wanted.
    joystick_ = onJoystick_ ? static_cast<int>(joystickId) : -1;
    allButtons_ = allButtons;
    // Stopping reports success even if the remaining watches could not be set up again; only a
    // requested start can fail.
    return Rewatch() || !onJoystick_;
}

bool Win32Services::WatchForSwitch(std::function<void(const SwitchSource&, bool, std::int64_t)> onEvent) {
    onLearn_ = std::move(onEvent);
    return Rewatch() || !onLearn_;
}

bool Win32Services::Rewatch() {
    // The thread ends only when none of the three requests is left.
    if (sources_.empty() && joystick_ < 0 && !onLearn_) {
        hooks_.reset();
        return true;
    }
    // The callbacks are set once for each thread and look up the members at every event, so a new
    // request takes effect without a new thread.
    if (!hooks_) {
        hooks_ = std::make_unique<HookThread>([this](const HookThread::Event& event) {
            // A copy: the report may watch again, which replaces it.
            if (const auto report = onSwitchEvent_) report({event.source, event.down, event.ageMs});
        });
        hooks_->onJoystick = [this](std::uint32_t buttons, std::uint32_t ageMs) {
            if (const auto report = onJoystick_) report(buttons, ageMs);
        };
        hooks_->onLearn = [this](const SwitchSource& source, bool down, std::uint32_t ageMs) {
            if (const auto report = onLearn_) report(source, down, ageMs);
        };
    }
    // Sends all the requests each time, so changing one does not lose the others.
    return hooks_->Watch(HookThread::Watching{sources_, joystick_, allButtons_, static_cast<bool>(onLearn_)});
}

bool Win32Services::SwitchKeyHookWorks() { return hooks_ && hooks_->Working(); }

SpeechStart Win32Services::StartSpeech(std::int32_t rate, std::int32_t volume, const std::string& voiceName) {
    // The object is kept between calls; its Start replaces the voice inside, so new settings need
    // no new object.
    if (!voice_) voice_ = std::make_unique<SapiVoice>();
    return voice_->Start(rate, volume, Cp932ToWide(voiceName));
}

void Win32Services::Speak(const std::string& text) {
    if (voice_ && voice_->Made()) voice_->Speak(Cp932ToWide(text));
}

void Win32Services::SayText(const std::string& text) { Speak(text); }

void Win32Services::TypeText(const std::string& text) {
    // Unicode packets carry no modifier state: a held lock's Shift changes
    // nothing, and the IME passes them through as they are.
    const std::wstring units = Cp932ToWide(text);
    // Two entries for each UTF-16 unit, down then up: "abc" makes 6.
    std::vector<INPUT> inputs;
    inputs.reserve(units.size() * 2);
    for (const wchar_t unit : units) {
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the scan code field holds the character, and the virtual key
            // must stay 0.
            input.ki.wScan = static_cast<WORD>(unit);
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            input.ki.dwExtraInfo = kOwnInputTag;
            inputs.push_back(input);
        }
    }
    // Sent in one call, so the user's own keystrokes cannot fall between the characters.
    if (!inputs.empty()) ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool Win32Services::SetStartAtLogon(bool on, const std::string& exePath) {
    HKEY run = nullptr;
    // Opens the key or creates it if absent. It belongs to the current user, so no administrator
    // rights are needed.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, &run, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS result;
    if (on) {
        // Quoted: a folder with a blank in its name is still one path.
        const std::wstring command = L"\"" + PathToWide(exePath) + L"\"";
        // The size is in bytes and includes the terminator: a command of 10 characters is (10 + 1)
        // * 2 = 22.
        result = ::RegSetValueExW(run, L"scankeys", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                  static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        result = ::RegDeleteValueW(run, L"scankeys");
        // Already absent is what switching off asks for, so it counts as success.
        if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
    }
    ::RegCloseKey(run);
    return result == ERROR_SUCCESS;
}

}  // namespace scankeys
