// A form's top-level window: its outer frame, its styles from the form's
// flags, its caption, the close button's path through the model, and that it
// never takes the activation from the window the user types into.

#include "case_name.h"
#include "base/errors.h"
#include "base/messages.h"
#include "ui/forms.h"
#include "ui_test_support.h"

namespace scankeys::ui::testing {
namespace {

using scankeys::testing::CaseName;

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR ExStyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

// The buffer starts zeroed, so a window without a caption gives an empty string. A caption longer
// than 255 characters is cut off.
std::wstring CaptionOf(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

using FormWindow = UiTest;

// The flags are set as plain fields and ApplyStyle is not called, so the window must have picked
// them up by the time the form is shown.
TEST_F(FormWindow, ShownFormHasTheOuterFrameFlagsAndCaptionItWasGiven) {
    Form form(nullptr);
    form.stayOnTop = true;
    form.sizeable = true;
    form.minimizeBox = form.maximizeBox = false;
    form.SetCaption(Sjis(L"スキャン入力 ver.1.0"));
    form.SetBounds(20, 650, 517, 325);
    // Asking for the window before Show gives a real but hidden one, so its handle can be kept and
    // followed through the change.
    HWND window = WindowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window)) << "hidden until shown";

    form.Show();
    PumpFor(50);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 20);
    EXPECT_EQ(outer.top, 650);
    // The bounds are those of the outer frame, borders and caption included, so the window's right
    // edge is 20 + 517 = 537.
    EXPECT_EQ(outer.right, 20 + 517);
    EXPECT_EQ(outer.bottom, 650 + 325);
    EXPECT_EQ(form.Bounds(), (Rect{20, 650, 517, 325}));
    EXPECT_TRUE(ExStyleOf(window) & WS_EX_TOPMOST);
    EXPECT_FALSE(StyleOf(window) & WS_MINIMIZEBOX);
    EXPECT_FALSE(StyleOf(window) & WS_MAXIMIZEBOX);
    EXPECT_TRUE(StyleOf(window) & WS_THICKFRAME);
    EXPECT_EQ(CaptionOf(window), L"スキャン入力 ver.1.0");

    // Set while the window is showing, so the caption must reach the live window and not just the
    // model.
    form.SetCaption(Sjis(L"掛け"));  // a trail byte that is the "|" byte
    EXPECT_EQ(CaptionOf(window), L"掛け");
}

// The four flags as they are set on the form; each is expected to appear as its own style bit.
struct FlagsCase {
    const char* name;
    bool stayOnTop, sizeable, minimizeBox, maximizeBox;
};

// Takes the parameter through WithParamInterface because the fixture already derives from UiTest,
// and TestWithParam would bring in a second test base.
class FormFlags : public UiTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(FormFlags, StyleFollowsTheFlagsAndTheFrameStays) {
    const FlagsCase& c = GetParam();
    Form form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    form.stayOnTop = c.stayOnTop;
    form.sizeable = c.sizeable;
    form.minimizeBox = c.minimizeBox;
    form.maximizeBox = c.maximizeBox;
    // Assigning the fields does not touch the window by itself; this call carries them over to it,
    // here after the bounds were already set.
    form.ApplyStyle();
    HWND window = WindowOf(form);
    // The masked bits are compared with zero first, because a style bit's value is not 1 and would
    // not equal a bool.
    EXPECT_EQ((ExStyleOf(window) & WS_EX_TOPMOST) != 0, c.stayOnTop);
    EXPECT_EQ((StyleOf(window) & WS_THICKFRAME) != 0, c.sizeable);
    EXPECT_EQ((StyleOf(window) & WS_MINIMIZEBOX) != 0, c.minimizeBox);
    EXPECT_EQ((StyleOf(window) & WS_MAXIMIZEBOX) != 0, c.maximizeBox);
    EXPECT_TRUE(StyleOf(window) & WS_CAPTION);
    // Expected for every combination of flags: none of them may turn the form into a window that
    // takes the activation.
    EXPECT_TRUE(ExStyleOf(window) & WS_EX_NOACTIVATE);
    // A different border style changes the border's thickness. The outer frame must stay at 300 by
    // 200, and the client area takes up the difference.
    EXPECT_EQ(RectInParent(window), (Rect{100, 100, 300, 200}));
    EXPECT_EQ(form.Bounds(), (Rect{100, 100, 300, 200}));
    // The client area is what is left inside the new frame.
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(form.ClientRect(), (Rect{0, 0, client.right, client.bottom}));
    EXPECT_LT(client.right, 300);
}

// Four of the sixteen combinations, chosen so that each flag occurs both on and off and no two
// flags change together throughout.
INSTANTIATE_TEST_SUITE_P(Win32, FormFlags,
                         ::testing::Values(FlagsCase{"on top, sizeable, no boxes", true, true, false, false},
                                           FlagsCase{"plain fixed frame with both boxes", false, false, true, true},
                                           FlagsCase{"minimise box only", false, true, true, false},
                                           FlagsCase{"on top, fixed, maximise box only", true, false, false, true}),
                         CaseName<FlagsCase>);

// Windows changes a window's topmost state through its place in the window order, not by a plain
// rewrite of the style bits, so turning it off is checked separately from leaving it off.
TEST_F(FormWindow, StayOnTopCanBeTurnedOffAgain) {
    Form form(nullptr);
    form.stayOnTop = true;
    form.ApplyStyle();
    ASSERT_TRUE(ExStyleOf(WindowOf(form)) & WS_EX_TOPMOST);
    form.stayOnTop = false;
    form.ApplyStyle();
    EXPECT_FALSE(ExStyleOf(WindowOf(form)) & WS_EX_TOPMOST);
}

TEST_F(FormWindow, FormColourPaintsTheClientArea) {
    Form form(nullptr);
    form.SetBounds(10, 10, 200, 150);
    form.SetColor(0x3366CC);
    const Rect client = form.ClientRect();
    // The size comes from the model but is used as pixels, which agree at 96 DPI and 100 % zoom.
    Bitmap bitmap(client.width, client.height);
    SendMessageW(WindowOf(form), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.Dc()), PRF_CLIENT);
    EXPECT_EQ(bitmap.At(0, 0), 0x3366CCu);
    // The last pixel of the client area, to show that the fill reaches the far corner as well.
    EXPECT_EQ(bitmap.At(client.width - 1, client.height - 1), 0x3366CCu);
    form.SetColor(kColorBtnFace);
    SendMessageW(WindowOf(form), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bitmap.Dc()), PRF_CLIENT);
    EXPECT_EQ(bitmap.At(5, 5), GetSysColor(COLOR_BTNFACE));
}

// This form was not made the main form, so closing it hides it and does not end the application.
TEST_F(FormWindow, CloseButtonOfASecondFormHidesIt) {
    Form form(nullptr);
    form.Show();
    HWND window = WindowOf(form);
    int calls = 0;
    form.onClose = [&] { ++calls; };
    // Sent, so the close handler has run and the form is hidden by the time the call returns.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(IsWindow(window)) << "the window lives as long as the form";
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(FormWindow, CloseButtonOfTheMainFormEndsTheMessageLoop) {
    Form form(nullptr);
    app.SetMainForm(&form);
    form.Show();
    // Posted, so the close waits in the queue until Run starts the loop. If the close did not end
    // the application, Run would not return.
    PostMessageW(WindowOf(form), WM_CLOSE, 0, 0);
    backend.Run();  // returns once the close has ended the application
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(app.Terminated());
}

// The exception is raised while Windows is calling the form's window procedure, so it must be
// caught and shown there instead of passing through the system's code. The close is then given up:
// the form stays open and the application keeps running.
TEST_F(FormWindow, ErrorOfTheCloseHandlerIsShownAndTheFormStays) {
    Form form(nullptr);
    app.SetMainForm(&form);
    form.Show();
    HWND window = WindowOf(form);
    const std::string message = Sjis(L"設定を書き込めません");
    form.onClose = [&] { throw Exception(message); };

    DialogWatcher watcher(DialogWatcher::PressOk);
    SendMessageW(window, WM_CLOSE, 0, 0);  // returns when the error box is closed
    const DialogSeen seen = watcher.Seen();

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, L"scankeys");
    EXPECT_EQ(seen.owner, window);
    // The expected text goes through ForErrorDisplay as well, since the box shows that function's
    // result and not necessarily the bare message. It is searched for because the box may hold
    // other texts too.
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), Cp932ToWide(messages::ForErrorDisplay(message))),
              seen.texts.end());
    EXPECT_FALSE(form.Closed());
    EXPECT_FALSE(app.Terminated());
    EXPECT_TRUE(IsWindowVisible(window));
}

// A plain window of the test's own that the user "types into".
class Editor {
public:
    Editor() {
        window_ = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 300, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~Editor() { DestroyWindow(window_); }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    HWND Window() const { return window_; }
    // Becoming the foreground window can take a while and the system may refuse it, so this waits
    // until both conditions hold. The result must be checked before a test relies on the editor
    // having the focus.
    bool Activate() {
        SetForegroundWindow(window_);
        SetFocus(window_);
        return PumpUntil([this] { return GetForegroundWindow() == window_ && GetFocus() == window_; });
    }

private:
    HWND window_;
};

TEST_F(FormWindow, ShowingTheFormLeavesTheFocusWhereItWas) {
    Editor editor;
    ASSERT_TRUE(editor.Activate());
    Form form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    form.stayOnTop = true;
    form.Show();
    // Leaves time for an activation that arrives late through the message queue, which a check
    // right after Show would miss.
    PumpFor(100);
    EXPECT_TRUE(IsWindowVisible(WindowOf(form)));
    EXPECT_EQ(GetForegroundWindow(), editor.Window());
    // GetFocus reports the focus of the calling thread. The form and the editor are both created
    // on this thread, so a focus taken by the form would show here.
    EXPECT_EQ(GetFocus(), editor.Window());
}

TEST_F(FormWindow, MouseActivationIsRefused) {
    Form form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    HWND window = WindowOf(form);
    // Imitates what Windows asks before a left click in the client area: the hit-test code is in
    // the low word, the mouse message in the high one. MA_NOACTIVATE refuses the activation but
    // still lets the click through.
    EXPECT_EQ(SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
}

}  // namespace
}  // namespace scankeys::ui::testing
