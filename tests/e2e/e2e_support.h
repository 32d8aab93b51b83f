#pragma once
// Driving the real scankeys.exe from outside, as a user and the system would:
// a fresh application folder of its own, the started process, its windows
// found by process id, message boxes read and answered.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32_test_support.h"

namespace scankeys::e2e {

// Long enough for a cold Wine start on a busy machine; every wait ends as
// soon as what it waits for has happened.
constexpr DWORD kPatienceMs = 20000;

// What a close writes into a folder that had no settings file.
inline constexpr char kDefaultSettings[] = "[global]\r\nTop=650\r\nLeft=20\r\nWidth=517\r\nHeight=325\r\nTouchOn=0\r\n";

// The five written keys, in the order a close writes them into a new file.
std::string FiveKeys(int top, int left, int width, int height, bool touchOn);

// Checks done until it holds or the time is up; true when it holds.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatienceMs);

using testing::ReadWholeFile;
using testing::WriteWholeFile;

using testing::AppFolder;
// The scankeys.exe the tests start, and the bundled samples, as Windows paths.
std::wstring ScankeysExe();
std::wstring SamplesFolder();

// One started scankeys.exe; ended by force if it still runs when dropped.
class Program {
public:
    explicit Program(const AppFolder& folder);
    // The exe at that path, wherever it lies.
    explicit Program(const std::wstring& exe);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return process_ != nullptr; }
    HANDLE Handle() const { return process_; }
    DWORD Id() const { return id_; }
    bool Running() const;
    // The exit code once it has ended; nothing if it still runs after the wait.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs = kPatienceMs);
    void Kill();

    // Every top-level window of the process, shown or not.
    std::vector<HWND> TopLevelWindows() const;
    // Its visible top-level window that no one owns and that is no dialog.
    HWND MainWindow() const;
    // A visible message box ("#32770") of the process.
    HWND Box() const;
    HWND WaitForMainWindow(DWORD timeoutMs = kPatienceMs) const;
    HWND WaitForBox(DWORD timeoutMs = kPatienceMs) const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

using testing::ClassOf;
using testing::TextOf;
// The text of a message box: its static text control.
std::wstring MessageBoxText(HWND box);
// Answers a message box as its OK button would.
bool PressOk(HWND box);

// The texts of the tabs of a tab control that belongs to the program: the
// text is fetched into memory lent inside that process, as the control
// hands out only pointers of its own address space.
std::vector<std::wstring> TabCaptions(const Program& program, HWND tabs);

// A window's outer frame as "left L top T width W height H", so that a
// failed comparison says where the window was.
std::string Bounds(HWND window);
std::string Bounds(int left, int top, int width, int height);

}  // namespace scankeys::e2e
