#pragma once
// Components without a place on screen: the timer and the open-file dialog.

#include <functional>
#include <memory>
#include <string>

#include "ui/component.h"

namespace scankeys::ui {

// The native side of a running timer; destroying it stops the timer.
class TimerPeer {
public:
    virtual ~TimerPeer() = default;
};

class Timer : public Component {
public:
    explicit Timer(Component* owner) : Component(owner) {}
    ~Timer() override;

    int Interval() const { return interval_; }  // milliseconds
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    // Raises Exception "タイマーを取得できません" when the system grants no timer.
    // An interval of 0 or less never ticks and is no error.
    void SetEnabled(bool enabled);

    std::function<void()> onTimer;
    // Called by the backend when the timer fires: runs onTimer and shows any
    // error in the error display, as the tick's dispatcher.
    void Tick();
    // Runs action as a tick runs onTimer: nothing while the timer is
    // disabled or the application is closing; an error goes to the error
    // display.
    void Dispatch(const std::function<void()>& action);
    // The next tick comes a whole interval from now.
    void RestartInterval() { Restart(); }

private:
    void Restart();
    int interval_ = 1000;
    bool enabled_ = false;
    std::unique_ptr<TimerPeer> peer_;
};

class OpenDialog : public Component {
public:
    explicit OpenDialog(Component* owner) : Component(owner) {}
    // "description|pattern|description|pattern..." in Shift_JIS.
    std::string filter;
    // The chosen file's full path after Execute returns true.
    std::string fileName;
    // Shows the dialog modally; false when the user cancels, or at once
    // when another dialog of the program is open.
    bool Execute();
};

}  // namespace scankeys::ui
