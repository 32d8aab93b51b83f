/*
 * Runs the widget timers on one message-only window. Start arms a system timer under a fresh id
 * and records its Timer; the window procedure takes the id from WM_TIMER, and Fire looks it up and
 * ticks that Timer. The returned peer ends both the system timer and the record when destroyed, so
 * it must go before the TimerWindow it refers to.
 */
#include "ui/win32/timer_window.h"

#include "ui/application.h"
#include "ui/nonvisual.h"

namespace scankeys::ui::win32 {
namespace {
constexpr wchar_t kTimerClass[] = L"scankeys.Timers";
}

class TimerWindow::Running final : public TimerPeer {
public:
    Running(TimerWindow& owner, UINT_PTR id) : owner_(owner), id_(id) {}
    ~Running() override {
        // KillTimer leaves an already queued WM_TIMER in place; once the id is erased, Fire finds
        // nothing and drops it.
        KillTimer(owner_.window_, id_);
        owner_.running_.erase(id_);
    }

private:
    TimerWindow& owner_;
    UINT_PTR id_;
};

TimerWindow::TimerWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTimerClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    window_ = CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
    // Messages sent during creation find no pointer yet, so Procedure gives them the default
    // handling.
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TimerWindow::~TimerWindow() {
    if (window_) DestroyWindow(window_);  // its timers go with it
}

std::unique_ptr<TimerPeer> TimerWindow::Start(Timer& timer) {
    if (!window_) return nullptr;
    const UINT_PTR id = nextId_++;
    if (!SetTimer(window_, id, static_cast<UINT>(timer.Interval()), nullptr)) return nullptr;
    running_[id] = &timer;
    return std::make_unique<Running>(*this, id);
}

void TimerWindow::Fire(UINT_PTR id) {
    const auto found = running_.find(id);
    // The handler may destroy its own peer and so erase this entry: found must not be used after
    // Tick.
    if (found != running_.end()) found->second->Tick();
}

LRESULT CALLBACK TimerWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TimerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != WM_TIMER || !self) return DefWindowProcW(window, message, wParam, lParam);
    // Tick shows the handler's errors itself; anything else must not
    // unwind through the system's frames either.
    try {
        self->Fire(static_cast<UINT_PTR>(wParam));
    } catch (...) {
        if (Application* app = Application::Instance()) app->ShowException(std::current_exception());
    }
    return 0;
}

}  // namespace scankeys::ui::win32
