#pragma once
// The widget layer on real windows (raw Win32). Forms, panels, page controls,
// tab sheets and progress bars get native windows; labels stay windowless
// and are painted by their parent window with GDI.
//
// The backend must outlive every control and timer made while it is in use:
// it owns the fonts their windows draw with and the window their timers run on.
// The application is represented by its main form's window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"

namespace scankeys::ui {

namespace win32 {
class FontCache;
class TimerWindow;
}  // namespace win32

class Win32Backend final : public Backend {
public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    // Loads the tab and progress controls and registers the backend's window
    // classes; call it once before any form is made. False when the system
    // refuses (no window can then be made).
    bool Init();

    // The fonts of every window and canvas of this backend.
    win32::FontCache& Fonts() { return *fonts_; }

    std::unique_ptr<WindowPeer> CreatePeer(WinControl& control) override;
    std::unique_ptr<TimerPeer> StartTimer(Timer& timer) override;
    bool ExecuteOpenDialog(OpenDialog& dialog) override;
    void ShowError(const std::string& titleSjis, const std::string& textSjis) override;
    void AnswerError() override;
    void CancelOpenDialog() override;
    void ProcessMessages() override;
    void Run() override;
    void Terminate() override;
    // The main form's window, or 0 while there is none.
    std::uintptr_t ApplicationHandle() override;

private:
    std::unique_ptr<win32::FontCache> fonts_;
    std::unique_ptr<win32::TimerWindow> timers_;
    // The thread's dialog windows from before the box or the dialog that is
    // open: the one that is not among them is it.
    std::vector<std::uintptr_t> beforeError_, beforeDialog_;
    std::uintptr_t typingInto_ = 0;  // the foreground window when the box opened
    bool errorOpen_ = false;
};

namespace win32 {
// The visible dialog windows ("#32770") of the calling thread.
std::vector<std::uintptr_t> ThreadDialogs();
// The one of them not in before, nor the one given; 0 when there is none.
std::uintptr_t NewDialog(const std::vector<std::uintptr_t>& before, std::uintptr_t other = 0);
}  // namespace win32

}  // namespace scankeys::ui
