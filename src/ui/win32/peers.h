#pragma once
// The peers the Win32 backend makes: one kind of window per kind of control.

#include <memory>

namespace scankeys::ui {
class Form;
class PageControl;
class ProgressBar;
class TabSheet;
class WinControl;
class WindowPeer;
class Win32Backend;
}  // namespace scankeys::ui

namespace scankeys::ui::win32 {

// The backend's own window classes.
inline constexpr wchar_t kFormClass[] = L"scankeys.Form";
inline constexpr wchar_t kPaneClass[] = L"scankeys.Pane";
// The name of the icon in the program's resources that its windows show.
inline constexpr wchar_t kAppIconName[] = L"APPICON";
// Registers them once per process; false when the system refuses.
bool RegisterWindowClasses();

// Each returns null when the window cannot be made (or has no parent window
// to live in); the control then stays without one.
std::unique_ptr<WindowPeer> CreateFormWindow(Form& form, Win32Backend& backend);
// A child window painted in the control's colour with its graphic children;
// a raised one has a raised edge (a panel).
std::unique_ptr<WindowPeer> CreatePaneWindow(WinControl& control, Win32Backend& backend, bool raised);
std::unique_ptr<WindowPeer> CreatePageControlWindow(PageControl& pages, Win32Backend& backend);
std::unique_ptr<WindowPeer> CreateSheetWindow(TabSheet& sheet, Win32Backend& backend);
std::unique_ptr<WindowPeer> CreateProgressWindow(ProgressBar& bar, Win32Backend& backend);

}  // namespace scankeys::ui::win32
