/*
 * Keeps a list of running timers, each with the virtual time it is next due, and lets a driver
 * fire them. An entry joins the list when a timer peer is built and leaves when that peer is
 * destroyed, so the list follows Timer's own starts and stops. Dialogs, errors and the run loop go
 * to the driver's hooks.
 */
#include "ui/headless/headless_backend.h"

#include <algorithm>

#include "ui/controls.h"
#include "ui/nonvisual.h"

namespace scankeys::ui {

class HeadlessTimer final : public TimerPeer {
public:
    HeadlessTimer(HeadlessBackend& backend, Timer& timer) : backend_(backend), timer_(timer) {
        backend_.running_.push_back({&timer_, backend_.now_ + timer.Interval()});
    }
    ~HeadlessTimer() override {
        auto& running = backend_.running_;
        running.erase(std::remove_if(running.begin(), running.end(), [this](auto& r) { return r.timer == &timer_; }),
                      running.end());
    }

private:
    HeadlessBackend& backend_;
    Timer& timer_;
};

std::vector<Timer*> HeadlessBackend::RunningTimers() const {
    std::vector<Timer*> timers;
    for (const auto& r : running_) timers.push_back(r.timer);
    return timers;
}

std::optional<std::int64_t> HeadlessBackend::NextDue(const Timer& timer) const {
    for (const auto& r : running_)
        if (r.timer == &timer) return r.due;
    return std::nullopt;
}

void HeadlessBackend::FireTimers() {
    // A tick may stop or start timers: fire a snapshot, skipping the stopped.
    for (Timer* timer : RunningTimers()) {
        // Compares addresses only, so a timer destroyed by an earlier tick is passed over without
        // being touched.
        const auto still = std::find_if(running_.begin(), running_.end(), [&](auto& r) { return r.timer == timer; });
        if (still != running_.end()) timer->Tick();
    }
}

// Searches afresh each round, since a tick may add or drop entries. With a 100 ms timer started at
// 0, AdvanceTo(250) ticks at 100 and 200, then leaves the clock at 250 and the next tick due at
// 300.
void HeadlessBackend::AdvanceTo(std::int64_t timeMs) {
    for (;;) {
        auto next = std::min_element(running_.begin(), running_.end(), [](auto& a, auto& b) { return a.due < b.due; });
        if (next == running_.end() || next->due > timeMs) break;
        now_ = next->due;
        // Must precede the tick, which may erase this entry or move it in memory.
        next->due += next->timer->Interval();
        next->timer->Tick();  // may change running_
    }
    now_ = std::max(now_, timeMs);
}

std::unique_ptr<WindowPeer> HeadlessBackend::CreatePeer(WinControl&) { return nullptr; }

std::unique_ptr<TimerPeer> HeadlessBackend::StartTimer(Timer& timer) {
    if (!grantTimers) return nullptr;
    return std::make_unique<HeadlessTimer>(*this, timer);
}

bool HeadlessBackend::ExecuteOpenDialog(OpenDialog& dialog) {
    if (!onOpenDialog) return false;
    // Cleared first, because CancelOpenDialog may set it while the hook runs.
    dialogCancelled_ = false;
    auto chosen = onOpenDialog(dialog);
    if (!chosen || dialogCancelled_) return false;
    dialog.fileName = *chosen;
    return true;
}

void HeadlessBackend::ShowError(const std::string&, const std::string& textSjis) {
    errorsShown.push_back(textSjis);
    if (onShowError) onShowError();
}

void HeadlessBackend::ProcessMessages() {
    if (onProcessMessages) onProcessMessages();
}

void HeadlessBackend::Run() {
    // Nothing drives a headless program but its driver: the loop ends once
    // the driver's hook has returned.
    if (onRun) onRun();
}

}  // namespace scankeys::ui
