#pragma once
// The timers of the widget layer: system timers on one hidden message-only
// window, each WM_TIMER handed to the Timer it belongs to.

#include "ui/win32/windows_api.h"

#include <map>
#include <memory>

namespace scankeys::ui {
class Timer;
class TimerPeer;
}  // namespace scankeys::ui

namespace scankeys::ui::win32 {

class TimerWindow {
public:
    TimerWindow();
    ~TimerWindow();
    TimerWindow(const TimerWindow&) = delete;
    TimerWindow& operator=(const TimerWindow&) = delete;

    bool Ready() const { return window_ != nullptr; }
    // A running system timer for timer, stopped when the peer dies; null
    // when the system grants none.
    std::unique_ptr<TimerPeer> Start(Timer& timer);

private:
    class Running;
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Fire(UINT_PTR id);

    HWND window_ = nullptr;
    // Never reused: a WM_TIMER of a stopped timer may still be queued.
    UINT_PTR nextId_ = 1;
    std::map<UINT_PTR, Timer*> running_;
};

}  // namespace scankeys::ui::win32
