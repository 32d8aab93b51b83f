#include "ui/headless/headless_backend.h"

#include <algorithm>

#include "ui/controls.h"
#include "ui/nonvisual.h"

namespace scankeys::ui {

class HeadlessTimer final : public TimerPeer {
public:
    HeadlessTimer(HeadlessBackend& backend, Timer& timer) : backend_(backend), timer_(timer) {
        backend_.running_.push_back(&timer_);
    }
    ~HeadlessTimer() override {
        auto& running = backend_.running_;
        running.erase(std::remove(running.begin(), running.end(), &timer_), running.end());
    }

private:
    HeadlessBackend& backend_;
    Timer& timer_;
};

void HeadlessBackend::FireTimers() {
    // A tick may stop or start timers: fire a snapshot, skipping the stopped.
    const std::vector<Timer*> snapshot = running_;
    for (Timer* timer : snapshot)
        if (std::find(running_.begin(), running_.end(), timer) != running_.end()) timer->Tick();
}

std::unique_ptr<WindowPeer> HeadlessBackend::CreatePeer(WinControl&) { return nullptr; }

std::unique_ptr<TimerPeer> HeadlessBackend::StartTimer(Timer& timer) {
    if (!grantTimers) return nullptr;
    return std::make_unique<HeadlessTimer>(*this, timer);
}

bool HeadlessBackend::ExecuteOpenDialog(OpenDialog& dialog) {
    if (!onOpenDialog) return false;
    auto chosen = onOpenDialog(dialog);
    if (!chosen) return false;
    dialog.fileName = *chosen;
    return true;
}

void HeadlessBackend::ShowError(const std::string&, const std::string& textSjis) {
    errorsShown.push_back(textSjis);
    if (onShowError) onShowError(textSjis);
}

void HeadlessBackend::ProcessMessages() {
    if (onProcessMessages) onProcessMessages();
}

void HeadlessBackend::Run() {
    // Nothing drives a headless program but its driver: the loop ends at once.
}

}  // namespace scankeys::ui
