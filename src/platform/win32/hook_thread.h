#pragma once
// The low-level hooks of the switches, on a thread of their own. The system
// calls a low-level hook on the thread that installed it, and only while that
// thread handles messages; a hook that does not answer in time is skipped
// (Windows removes it for good after a few time-outs). The user-interface
// thread blocks at times (starting a program, a beep, the shell), so the
// hooks live on a thread that does nothing but handle messages: a keyboard
// hook when a key is a switch, a mouse hook when a mouse button is. A hook
// procedure notes the event with the time the system gave it and posts it to
// a message-only window of the user-interface thread, whose window procedure
// reports it. A posted message reaches that window in any message loop of
// its thread, modal ones included. The same thread samples the joystick of a
// switch every 10 ms, so that a short press between two ticks is seen
// however busy the user-interface thread is, and, while a switch is being
// learned, reports every key and mouse button without taking any.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/services.h"

namespace scankeys {

// The dwExtraInfo of every key and mouse event the program synthesises. The
// hooks let these pass and take every other event of a watched key or
// button, injected or not: a switch interface's driver or utility injects
// its key or click.
constexpr ULONG_PTR kOwnInputTag = 0x534B4559;  // "SKEY"

class HookThread {
public:
    struct Event {
        std::size_t source;  // its index in the list given to Watch
        bool down;
        std::uint32_t ageMs;  // how long before the report the system saw it
    };
    using OnEvent = std::function<void(const Event&)>;
    // What the hook thread watches besides the switches' keys and buttons.
    struct Watching {
        std::vector<SwitchSource> sources;
        int joystick = -1;  // the joystick sampled, or -1: none
        bool allButtons = false;  // its 32 buttons (joyGetPosEx), not 4
        bool learning = false;    // every key and button reported, none taken
    };
    // How the joystick is read: the system's result (0: it answers) and its
    // buttons. A test may put its own in place before Watch.
    using JoystickReader = unsigned (*)(unsigned joystick, bool allButtons, std::uint32_t& buttons);
    static unsigned ReadJoystick(unsigned joystick, bool allButtons, std::uint32_t& buttons);
    JoystickReader readJoystick = ReadJoystick;
    // Called on the thread that made this object, like onEvent: the
    // joystick's buttons at a change, and a key's or button's move while
    // learning.
    std::function<void(std::uint32_t buttons, std::uint32_t ageMs)> onJoystick;
    std::function<void(const SwitchSource& source, bool down, std::uint32_t ageMs)> onLearn;

    // Makes the window that the events are posted to on the calling thread,
    // which must run a message loop: onEvent is called there.
    explicit HookThread(OnEvent onEvent);
    // Removes the hooks and ends their thread.
    ~HookThread();
    HookThread(const HookThread&) = delete;
    HookThread& operator=(const HookThread&) = delete;

    // Ends the hook thread there is, then, unless sources is empty, starts a
    // new one with the hooks these keys and mouse buttons need. False when
    // the system refuses the thread or a hook; a hook that did go in stays.
    bool Watch(const std::vector<SwitchSource>& sources) { return Watch(Watching{sources}); }
    // The same with the joystick and learning: a thread runs while anything
    // is watched.
    bool Watch(const Watching& watching);
    // True while the hooks take their sources: their thread runs, each hook
    // Watch asked for is in, every event was posted, and no watched key or
    // button went down for the system (down now, or pressed since the last
    // look) that a hook did not let pass itself. Call it on the thread that
    // made this object.
    bool Working();
    // The hook thread's identifier; 0 when there is none.
    DWORD ThreadId() const { return threadId_; }

    struct Shared;  // what the hook thread and this object share

private:
    // Downs let pass, per watched source, as counted at the last two looks
    // of Working().
    struct Look {
        unsigned last, beforeLast;
    };

    static LRESULT CALLBACK EventProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void End(const std::shared_ptr<Shared>& hook, HANDLE thread, DWORD threadId);
    void Stop();

    OnEvent onEvent_;
    HWND events_ = nullptr;  // message-only, on the thread that made this object
    std::shared_ptr<Shared> shared_;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    WPARAM generation_ = 0;  // counts the watches, so that a stale post is known
    std::vector<std::uint8_t> states_;  // per source, the virtual key whose state the system keeps
    std::vector<Look> looks_;
};

}  // namespace scankeys
