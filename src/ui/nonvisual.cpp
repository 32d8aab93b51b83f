/*
 * Turns a timer's settings into a running peer and guards its ticks, which are dropped once the
 * timer is disabled or the application has terminated.
 */
#include "ui/nonvisual.h"

#include "base/errors.h"
#include "base/messages.h"
#include "ui/application.h"

namespace scankeys::ui {

Timer::~Timer() = default;

void Timer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void Timer::Restart() {
    // The old peer must go before a new one starts: the headless peer's destructor removes every
    // entry of this timer, and would take the new one too.
    peer_.reset();
    Application* app = Application::Instance();
    if (!enabled_ || interval_ <= 0 || !app) return;
    peer_ = app->GetBackend().StartTimer(*this);
    if (!peer_) throw Exception(messages::NoTimer());
}

void Timer::Tick() {
    if (onTimer) Dispatch(onTimer);
}

void Timer::Dispatch(const std::function<void()>& action) {
    Application* app = Application::Instance();
    if (!enabled_ || (app && app->Terminated())) return;
    try {
        action();
    } catch (...) {
        if (!app) throw;
        app->ShowException(std::current_exception());
    }
}

bool OpenDialog::Execute() {
    Application* app = Application::Instance();
    return app && app->ExecuteOpenDialog(*this);
}

}  // namespace scankeys::ui
