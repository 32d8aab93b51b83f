#pragma once
// What the Win32 backend's tests share: an application on the backend, a
// message pump with a deadline, a bitmap whose pixels can be read, and a
// watcher that finds and answers a modal dialog from another thread.

#include <gtest/gtest.h>

#include "ui/win32/windows_api.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/wide_text.h"
#include "win32_test_support.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/win32/win32_backend.h"

namespace scankeys::ui::testing {

constexpr DWORD kPatienceMs = 5000;

// Shift_JIS from a wide literal, as the model keeps its texts.
inline std::string Sjis(std::wstring_view text) { return WideToCp932(text); }

inline HWND WindowOf(const WinControl& control) {
    return control.Peer() ? reinterpret_cast<HWND>(control.Peer()->Handle()) : nullptr;
}

// A window's rectangle in its parent's client coordinates (screen
// coordinates for a top-level window).
Rect RectInParent(HWND window);

using scankeys::testing::ClassOf;
using scankeys::testing::DialogSeen;
using scankeys::testing::TextOf;

// Handles messages until done holds or the time is up; true when it holds.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatienceMs) {
    return scankeys::testing::PumpUntil(done, timeoutMs);
}
// Handles messages for that long, whatever happens.
void PumpFor(DWORD ms);

// A label with the look of the program's labels: its colour, framed in black.
class FramedLabel : public Label {
public:
    using Label::Label;
    void Paint(Canvas& canvas) override {
        Label::Paint(canvas);
        canvas.FrameRect({0, 0, Width(), Height()}, kBlack);
    }
};

// One backend and the application on it, for each test.
// Initialised before a fixture's own members, which may be forms.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initialised); }
    void TearDown() override;

    Win32Backend backend;
    const bool initialised = backend.Init();
    Application app{backend, "scankeys"};
};

// A 32-bit top-down bitmap selected into a memory context.
class Bitmap {
public:
    Bitmap(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixel as a COLORREF (0x00BBGGRR).
    COLORREF At(int x, int y) const;
    void Fill(COLORREF color);
    // The smallest rectangle holding every pixel that is not background;
    // width 0 when there is none.
    Rect Ink(COLORREF background) const;

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const std::uint32_t* pixels_ = nullptr;
};

// Watches, from its own thread, for a visible dialog box ("#32770") of the
// calling thread; when one appears, notes what it shows and hands it to
// answer (which must close it). Gives up after a while.
class DialogWatcher {
public:
    explicit DialogWatcher(std::function<void(HWND)> answer);
    ~DialogWatcher();
    // Waits for the watcher to finish and returns what it saw.
    DialogSeen Seen();

    // The answer of a message box: its OK button.
    static void PressOk(HWND dialog);

private:
    void Watch(DWORD threadId);

    std::function<void(HWND)> answer_;
    DialogSeen seen_;
    std::thread thread_;
};

}  // namespace scankeys::ui::testing
