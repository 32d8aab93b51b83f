#pragma once
// A backend without windows: controls keep their state only, timers fire
// when the driver says so, dialogs answer as scripted, and the error display
// keeps what it was asked to show.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.h"

namespace scankeys::ui {

class HeadlessBackend final : public Backend {
public:
    // What the error display showed, full stop included (Shift_JIS).
    std::vector<std::string> errorsShown;
    // Answers an open-file dialog: a full path, or nothing for cancel.
    std::function<std::optional<std::string>(OpenDialog&)> onOpenDialog;
    // Runs while the error display shows a box (its message loop: a tick
    // may go here).
    std::function<void()> onShowError;
    // Runs when the program lets pending messages run (a nested tick may go here).
    std::function<void()> onProcessMessages;
    // Stands for the message loop: runs once while the program runs.
    std::function<void()> onRun;

    // False: the system grants no timer.
    bool grantTimers = true;

    // One tick of every running timer, in the order they were started.
    void FireTimers();
    // Virtual time in milliseconds: moves the clock on to timeMs, firing each
    // running timer whenever its interval has passed, earliest first.
    void AdvanceTo(std::int64_t timeMs);
    std::int64_t Now() const { return now_; }
    // The running timers.
    std::vector<Timer*> RunningTimers() const;
    // When the timer fires next, in virtual time; nothing when it is not running.
    std::optional<std::int64_t> NextDue(const Timer& timer) const;

    std::unique_ptr<WindowPeer> CreatePeer(WinControl& control) override;
    std::unique_ptr<TimerPeer> StartTimer(Timer& timer) override;
    bool ExecuteOpenDialog(OpenDialog& dialog) override;
    // The dialog that onOpenDialog stands for answers as cancelled,
    // whatever onOpenDialog returns.
    void CancelOpenDialog() override { dialogCancelled_ = true; }
    void ShowError(const std::string& titleSjis, const std::string& textSjis) override;
    void ProcessMessages() override;
    void Run() override;
    // The application object keeps the program's end; there is no loop here.
    void Terminate() override {}
    std::uintptr_t ApplicationHandle() override { return 0; }

private:
    friend class HeadlessTimer;
    struct Running {
        Timer* timer;
        std::int64_t due;  // when it fires next, in virtual time
    };
    std::vector<Running> running_;
    std::int64_t now_ = 0;
    bool dialogCancelled_ = false;
};

}  // namespace scankeys::ui
