#pragma once
// The widget layer on real windows (raw Win32). Forms, panels, page controls,
// tab sheets and progress bars get native windows; labels stay windowless
// and are painted by their parent window with GDI.
//
// The backend must outlive every control and timer made while it is in use:
// it owns the fonts their windows draw with and the window their timers run on.
// The application is represented by its main form's window.

#include <memory>
#include <string>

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
    void ProcessMessages() override;
    void Run() override;
    void Terminate() override;
    // The main form's window, or 0 while there is none.
    std::uintptr_t ApplicationHandle() override;

private:
    std::unique_ptr<win32::FontCache> fonts_;
    std::unique_ptr<win32::TimerWindow> timers_;
};

}  // namespace scankeys::ui
