#pragma once
// The low-level hooks of the switch, on a thread of their own. The system
// calls a low-level hook on the thread that installed it, and only while that
// thread handles messages; a hook that does not answer in time is skipped
// (Windows removes it for good after a few time-outs). The user-interface
// thread blocks at times (starting a program, a beep, the shell), so the hook
// lives on a thread that does nothing but handle messages: its procedure
// notes the event with the time the system gave it and posts it to a
// message-only window of the user-interface thread, whose window procedure
// reports it. A posted message reaches that window in any message loop of
// its thread, modal ones included. A mouse hook for a switch on a mouse
// button is one more hook on the same thread.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace scankeys {

// The dwExtraInfo of every key and mouse event the program synthesises. The
// hook lets these pass and takes every other event of a watched key, injected
// or not: a switch interface's driver or utility injects its key.
constexpr ULONG_PTR kOwnInputTag = 0x534B4559;  // "SKEY"

class HookThread {
public:
    struct KeyEvent {
        std::uint8_t key;
        bool down;
        std::uint32_t ageMs;  // how long before the report the system saw it
    };
    using OnKey = std::function<void(const KeyEvent&)>;

    // Makes the window that the events are posted to on the calling thread,
    // which must run a message loop: onKey is called there.
    explicit HookThread(OnKey onKey);
    // Removes the hook and ends its thread.
    ~HookThread();
    HookThread(const HookThread&) = delete;
    HookThread& operator=(const HookThread&) = delete;

    // Ends the hook thread there is, then, unless keys is empty, starts a new
    // one that takes these keys. False when the system refuses the thread or
    // the hook.
    bool Watch(const std::vector<std::uint8_t>& keys);
    // True while the hook takes its keys: its thread runs, every event was
    // posted, and no watched key went down for the system (down now, or
    // pressed since the last look) that the hook did not let pass itself.
    // Call it on the thread that made this object.
    bool Working();
    // The hook thread's identifier; 0 when there is none.
    DWORD ThreadId() const { return threadId_; }

    struct Shared;  // what the hook thread and this object share

private:
    // Downs let pass, per key, as counted at the last two looks of Working().
    struct Look {
        unsigned last, beforeLast;
    };

    static LRESULT CALLBACK EventProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void End(const std::shared_ptr<Shared>& hook, HANDLE thread, DWORD threadId);
    void Stop();

    OnKey onKey_;
    HWND events_ = nullptr;  // message-only, on the thread that made this object
    std::shared_ptr<Shared> shared_;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    std::vector<std::uint8_t> keys_;
    std::vector<Look> looks_;
};

}  // namespace scankeys
