#pragma once
// What the widget layer asks of a window system. Two backends: win32 (real
// windows) and headless (stores state; a test or tool drives it by hand).

#include <cstdint>
#include <memory>
#include <string>

namespace scankeys::ui {

class WinControl;
class WindowPeer;
class Timer;
class TimerPeer;
class OpenDialog;

class Backend {
public:
    virtual ~Backend() = default;
    // The native window of a windowed control whose parent (if any) has one;
    // null where the backend keeps no windows.
    virtual std::unique_ptr<WindowPeer> CreatePeer(WinControl& control) = 0;
    // Starts a timer that calls timer.Tick() every interval; null when the
    // system grants none.
    virtual std::unique_ptr<TimerPeer> StartTimer(Timer& timer) = 0;
    // Shows the dialog modally; fills dialog.fileName and returns true on a choice.
    virtual bool ExecuteOpenDialog(OpenDialog& dialog) = 0;
    // The error display: a modal box with a stop icon and OK.
    virtual void ShowError(const std::string& titleSjis, const std::string& textSjis) = 0;
    // Closes the error display that ShowError has open, as its default
    // button would; ShowError then returns.
    virtual void AnswerError() {}
    // Closes the open-file dialog that ExecuteOpenDialog has open, as its
    // Cancel button would.
    virtual void CancelOpenDialog() {}
    // Handles every pending message, then returns.
    virtual void ProcessMessages() = 0;
    // Handles messages until Terminate.
    virtual void Run() = 0;
    virtual void Terminate() = 0;
    // The window that stands for the application.
    virtual std::uintptr_t ApplicationHandle() = 0;
};

}  // namespace scankeys::ui
