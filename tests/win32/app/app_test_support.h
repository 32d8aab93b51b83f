#pragma once
// The whole program in-process on real windows: an application folder of the
// test's own, the real services and the Win32 backend, the main window as the
// program builds it, and a desk on another thread that answers every dialog
// box the program shows (as the test asked, or by closing it as unexpected),
// so that no modal box can hang a test.

#include <gtest/gtest.h>

#include "ui/win32/windows_api.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "labels/ulabel.h"
#include "platform/win32/win32_services.h"
#include "sheets/utabsheet.h"
#include "ui/application.h"
#include "ui/win32/win32_backend.h"
#include "ui_test_support.h"

namespace scankeys::app_testing {

using ui::testing::Bitmap;
using ui::testing::DialogSeen;
using ui::testing::PumpUntil;
using ui::testing::Sjis;
using ui::testing::WindowOf;

// The folder of the running test program, with its trailing backslash.
std::wstring TestProgramFolder();

using scankeys::testing::ClassOf;
using scankeys::testing::TextOf;

using scankeys::testing::AppFolder;

// What the desk did with one dialog box.
struct Answered {
    DialogSeen seen;
    bool expected = false;
};

// Watches the given thread for visible dialog boxes ("#32770") from a thread
// of its own. Each one gets the oldest answer the test has queued with
// Expect; with none queued, it is closed (IDCANCEL) and noted as unexpected.
class DialogDesk {
public:
    explicit DialogDesk(DWORD threadId);
    ~DialogDesk();
    DialogDesk(const DialogDesk&) = delete;
    DialogDesk& operator=(const DialogDesk&) = delete;

    // An answer must close the box (from this other thread: post, not send).
    void Expect(std::function<void(HWND)> answer);
    // The boxes answered since the last call, oldest first.
    std::vector<Answered> Take();

private:
    void Run(DWORD threadId);

    std::mutex mutex_;
    std::deque<std::function<void(HWND)>> answers_;
    std::vector<Answered> answered_;
    bool stop_ = false;
    std::thread thread_;
};

// Ends, at the latest when it goes, every other process that owns a visible
// top-level window matching its test (by class and title, say).
class ProcessReaper {
public:
    using Match = std::function<bool(HWND)>;
    explicit ProcessReaper(Match match) : match_(std::move(match)) {}
    ~ProcessReaper() { ReapAll(); }
    ProcessReaper(const ProcessReaper&) = delete;
    ProcessReaper& operator=(const ProcessReaper&) = delete;

    // The visible top-level windows that match, in the system's order.
    std::vector<HWND> Windows() const;
    // Ends the processes of the matching windows and waits (bounded) for
    // them to be gone; true when every one has ended.
    bool ReapAll();

private:
    Match match_;
};

// Every window of this process: the top-level ones and all their descendants.
int WindowsOfThisProcess();

// The client area of a window as it paints itself for WM_PRINTCLIENT.
std::unique_ptr<Bitmap> PrintClient(HWND window);

// The glyph indices of text in font; 0xFFFF marks a character without one.
std::vector<WORD> GlyphsOf(HFONT font, const std::wstring& text);

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initialised) << "the backend's window classes";
        ASSERT_TRUE(folder.Ready());
    }
    void TearDown() override;

    // A label data file; texts are UTF-8, written as Shift_JIS with CRLF.
    void WriteSheet(const std::wstring& file, const std::string& id, const std::vector<std::string>& records,
                    const std::string& extraDef = "") const;
    // The settings file naming the start-up sheets.
    void WriteSettings(const std::vector<std::string>& sheets, const std::string& global = "") const;
    // Builds the main window as the program does, makes it the main form and
    // shows it, as the message loop's start does.
    TForm1& Start();
    UTabSheet* Page(int index) const;
    // The label of the sheet with this caption, or null.
    static ULabel* LabelCaptioned(const UTabSheet& sheet, const std::wstring& caption);
    // Fires the label of the active sheet with that caption, as the scanner does.
    void Fire(const std::wstring& caption);

    ui::Win32Backend backend;
    const bool initialised = backend.Init();
    ui::Application app{backend, "scankeys"};
    Win32Services services;
    AppFolder folder;
    DialogDesk desk{GetCurrentThreadId()};
    std::unique_ptr<TForm1> form;
};

}  // namespace scankeys::app_testing
