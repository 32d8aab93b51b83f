// The real panel at the screen's density, measured in pixels from outside:
// the client area, the status panel, the progress bar, the indicators and a
// label's painted rectangle, the caption's ink and the highlight, and the
// window's place and size in the settings. Each run
// checks its figures against the 96-DPI layout scaled to the screen; given
// the figures of a run at 96 DPI (SCANKEYS_DPI_BASELINE names the file), it
// also checks that each size is dpi/96 times its size there, within a pixel,
// and that the caption's ink is taller. SCANKEYS_DPI_RECORD names a file to
// leave this run's figures in. SCANKEYS_DPI_ZOOM (percent) runs the panel
// with that Zoom: every length then scales by the density times the zoom.
// Run by tests/e2e/high_dpi_e2e.sh.

#include "e2e_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace scankeys::e2e {
namespace {

constexpr COLORREF kBlackPixel = RGB(0, 0, 0);
// The sheets' colours (0x00BBGGRR in the files).
constexpr COLORREF kFirstHighlight = RGB(255, 255, 0);  // HiColor 0x00FFFF
constexpr COLORREF kSecondNormal = RGB(204, 204, 255);  // NormalColor 0xFFCCCC
constexpr COLORREF kSecondHighlight = RGB(0, 255, 0);   // HiColor 0x00FF00

// SwitchKey: F24, which no one presses; with a key switch scanning runs
// without a joystick, so the sheet's one group is highlighted from the first
// tick on. TouchOn shows the key-touch indicator beside the joystick's.
constexpr char kSettings[] =
    "[global]\r\nTop=20\r\nLeft=20\r\nWidth=517\r\nHeight=325\r\nSheets=2\r\nTimer=200\r\nTouchOn=1\r\n"
    "SwitchKey=135\r\n[Sheet]\r\nDefFile0=first.ini\r\nDefFile1=second.ini\r\n";
// Two labels that touch (their edges at 10, 111 and 212), in one group.
constexpr char kFirstSheet[] =
    "[def]\r\nID=first\r\nCaption=First\r\nFontSize=12\r\nHiColor=0x00FFFF\r\nNormalColor=0xFFFFFF\r\n"
    "label_num=2\r\n[labels]\r\nlabel0=Ag,1,10,10,101,41,0,1,65\r\nlabel1=Bg,1,111,10,101,41,0,1,66\r\n";
constexpr char kSecondSheet[] =
    "[def]\r\nID=second\r\nCaption=Second\r\nFontSize=12\r\nHiColor=0x00FF00\r\nNormalColor=0xFFCCCC\r\n"
    "label_num=1\r\n[labels]\r\nlabel0=Cg,1,10,10,101,41,0,1,67\r\n";

// A length of the 96-DPI layout at the screen's density (near enough to
// find things by; the checks compare what is found).
int Px(int length, int dpi) { return static_cast<int>(std::lround(length * dpi / 96.0)); }

std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = L"";
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? value : L"";
}

// The Zoom setting of this run, in percent.
int Zoom() {
    const std::wstring zoom = Environment(L"SCANKEYS_DPI_ZOOM");
    return zoom.empty() ? 100 : std::stoi(zoom);
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Pixels in the system's own units, not a 96-DPI picture of them.
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC found = user32 ? GetProcAddress(user32, "SetProcessDpiAwarenessContext") : nullptr;
    if (auto set = reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(found)))
        set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

// A copy of part of the screen.
class Capture {
public:
    explicit Capture(const RECT& area) : left_(area.left), top_(area.top) {
        width_ = area.right - area.left;
        height_ = area.bottom - area.top;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<const std::uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
        HDC screen = GetDC(nullptr);
        BitBlt(dc_, 0, 0, width_, height_, screen, left_, top_, SRCCOPY);
        ReleaseDC(nullptr, screen);
        GdiFlush();
    }
    ~Capture() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The pixel at screen coordinates x, y.
    COLORREF At(POINT p) const {
        const int x = p.x - left_, y = p.y - top_;
        if (!Inside(x, y)) return CLR_INVALID;
        const std::uint32_t v = pixels_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }

private:
    int left_, top_, width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const std::uint32_t* pixels_ = nullptr;
};

// A label's painted rectangle, found from a pixel inside it away from its
// caption by walking to the first black pixel (its frame) in each direction.
struct Painted {
    RECT frame{-1, -1, -1, -1};  // the frame's outer edges: right and bottom exclusive
    bool found = false;
    int Width() const { return frame.right - frame.left; }
    int Height() const { return frame.bottom - frame.top; }
};

Painted FindPainted(const Capture& capture, POINT seed) {
    auto walk = [&](int dx, int dy) {
        POINT p = seed;
        for (int step = 0; step < 4000; ++step) {
            const COLORREF c = capture.At(p);
            if (c == CLR_INVALID) return POINT{-1, -1};
            if (c == kBlackPixel) return p;
            p.x += dx;
            p.y += dy;
        }
        return POINT{-1, -1};
    };
    const POINT left = walk(-1, 0), right = walk(1, 0), top = walk(0, -1), bottom = walk(0, 1);
    Painted painted;
    painted.found = left.x >= 0 && right.x >= 0 && top.y >= 0 && bottom.y >= 0;
    painted.frame = RECT{left.x, top.y, right.x + 1, bottom.y + 1};
    return painted;
}

// The frame around a point whose caption may run over its inside: its sides
// are the columns black from its top edge to its bottom edge (which the
// point's column gives, above and below the caption), as ink never is.
Painted FindFramed(const Capture& capture, POINT seed, int bottomInside) {
    Painted painted;
    int top = seed.y;
    while (capture.At({seed.x, top}) != kBlackPixel)
        if (capture.At({seed.x, --top}) == CLR_INVALID) return painted;
    const auto side = [&](int x) {
        for (int y = top; y <= bottomInside + 1; ++y)
            if (capture.At({x, y}) != kBlackPixel) return false;
        return true;
    };
    int left = seed.x, right = seed.x;
    while (!side(left))
        if (capture.At({--left, top}) == CLR_INVALID) return painted;
    while (!side(right))
        if (capture.At({++right, top}) == CLR_INVALID) return painted;
    painted.found = true;
    painted.frame = RECT{left, top, right + 1, bottomInside + 2};
    return painted;
}

// What lies inside a frame, on the label's background.
struct Inside {
    RECT ink{0, 0, 0, 0};       // the caption's ink: right and bottom exclusive
    int foreign = 0;            // pixels outside the ink that are not the background
    int InkHeight() const { return ink.bottom - ink.top; }
};

Inside LookInside(const Capture& capture, const Painted& painted, COLORREF background) {
    Inside inside;
    const RECT area{painted.frame.left + 1, painted.frame.top + 1, painted.frame.right - 1, painted.frame.bottom - 1};
    RECT ink{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (capture.At({x, y}) != background) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    if (ink.right <= ink.left) ink = RECT{0, 0, 0, 0};
    inside.ink = ink;
    // Everything between the frame and the caption's box is the background.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const bool inInk = x >= ink.left && x < ink.right && y >= ink.top && y < ink.bottom;
            if (!inInk && capture.At({x, y}) != background) ++inside.foreign;
        }
    return inside;
}

HWND ChildOfClass(HWND parent, const wchar_t* className, bool visibleOnly = false) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == className && (!visibleOnly || IsWindowVisible(child))) return child;
    return nullptr;
}

RECT ScreenRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A tab's rectangle, asked of the program's tab control in memory lent
// inside that process.
RECT TabRect(const Program& program, HWND tabs, int index) {
    RECT rect{};
    void* lent = VirtualAllocEx(program.Handle(), nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!lent) return rect;
    if (SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(lent)))
        ReadProcessMemory(program.Handle(), lent, &rect, sizeof rect, nullptr);
    VirtualFreeEx(program.Handle(), lent, 0, MEM_RELEASE);
    MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Click(POINT at) {
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

using Figures = std::map<std::string, int>;

std::string Write(const Figures& figures) {
    std::ostringstream out;
    for (const auto& [name, value] : figures) out << name << ' ' << value << '\n';
    return out.str();
}

Figures Read(const std::string& text) {
    Figures figures;
    std::istringstream in(text);
    std::string name;
    int value = 0;
    while (in >> name >> value) figures[name] = value;
    return figures;
}

class HighDpiE2e : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BecomeDpiAware(); }

    void SetUp() override {
        ASSERT_TRUE(folder.Ready());
        std::string settings = kSettings;
        if (Zoom() != 100) settings.insert(settings.find("Sheets="), "Zoom=" + std::to_string(Zoom()) + "\r\n");
        ASSERT_TRUE(folder.WriteSettings(settings));
        ASSERT_TRUE(WriteWholeFile(folder.Path(L"first.ini"), kFirstSheet));
        ASSERT_TRUE(WriteWholeFile(folder.Path(L"second.ini"), kSecondSheet));
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->Started());
        main = program->WaitForMainWindow();
        ASSERT_NE(main, nullptr);
        tabs = ChildOfClass(main, WC_TABCONTROLW);
        panel = ChildOfClass(main, L"scankeys.Pane");
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(panel, nullptr);
        progress = ChildOfClass(panel, PROGRESS_CLASSW);
        ASSERT_NE(progress, nullptr);
    }

    // The top left of the visible sheet's client area, on the screen.
    POINT SheetOrigin() const {
        POINT origin{0, 0};
        ClientToScreen(ChildOfClass(tabs, L"scankeys.Pane", true), &origin);
        return origin;
    }
    // A point of the visible sheet at 96-DPI coordinates x, y.
    POINT OnSheet(int x, int y) const {
        const POINT origin = SheetOrigin();
        return POINT{origin.x + Px(x, dpi), origin.y + Px(y, dpi)};
    }
    // A point of the status panel at 96-DPI coordinates x, y.
    POINT OnPanel(int x, int y) const {
        POINT p{Px(x, dpi), Px(y, dpi)};
        ClientToScreen(panel, &p);
        return p;
    }
    std::unique_ptr<Capture> CaptureWindow() const { return std::make_unique<Capture>(ScreenRect(main)); }

    // The screen's density, and the scale of the layout: that times the zoom.
    const int screenDpi = ScreenDpi();
    const int dpi = screenDpi * Zoom() / 100;
    AppFolder folder{ScankeysExe()};
    std::unique_ptr<Program> program;
    HWND main = nullptr, tabs = nullptr, panel = nullptr, progress = nullptr;
};

TEST_F(HighDpiE2e, EveryLengthIsItsLayoutLengthScaledToTheScreen) {
    // Labels 10 and 111 start at 4, 4 of their own: left of and above the caption.
    std::unique_ptr<Capture> capture;
    ASSERT_TRUE(WaitUntil([&] {
        capture = CaptureWindow();
        return capture->At(OnSheet(14, 14)) == kFirstHighlight;
    })) << "the first tick highlights the sheet's group";

    Figures figures;
    RECT client;
    GetClientRect(main, &client);
    figures["client_width"] = client.right;
    figures["client_height"] = client.bottom;
    const RECT panelRect = ScreenRect(panel), progressRect = ScreenRect(progress);
    figures["panel_width"] = panelRect.right - panelRect.left;
    figures["panel_height"] = panelRect.bottom - panelRect.top;
    figures["progress_width"] = progressRect.right - progressRect.left;
    figures["progress_height"] = progressRect.bottom - progressRect.top;

    // The key-touch indicator at 126, 2 (56 by 20), beside the switch's
    // at 0, 2 (126 by 20): their frames make one top edge of 182.
    // Fonts draw its caption wider than its measure, so it may run over.
    const Painted touch = FindFramed(*capture, OnPanel(128, 3), OnPanel(128, 20).y);
    ASSERT_TRUE(touch.found);
    figures["touch_indicator_width"] = touch.Width();
    figures["touch_indicator_height"] = touch.Height();
    int row = 0;
    for (POINT p{touch.frame.right - 1, touch.frame.top}; p.x >= panelRect.left && capture->At(p) == kBlackPixel; --p.x)
        ++row;
    figures["indicators_width"] = row;

    const Painted first = FindPainted(*capture, OnSheet(14, 14));
    const Painted second = FindPainted(*capture, OnSheet(115, 14));
    ASSERT_TRUE(first.found);
    ASSERT_TRUE(second.found);
    figures["label_width"] = first.Width();
    figures["label_height"] = first.Height();
    EXPECT_EQ(first.frame.right, second.frame.left) << "labels that touch in the layout touch on screen";
    EXPECT_EQ(first.frame.top, second.frame.top);

    const Inside inside = LookInside(*capture, first, kFirstHighlight);
    figures["caption_ink_height"] = inside.InkHeight();
    EXPECT_GT(inside.InkHeight(), 0) << "the caption is drawn";
    EXPECT_GT(inside.ink.left, first.frame.left + 1) << "the caption lies inside the label";
    EXPECT_LT(inside.ink.right, first.frame.right - 1);
    EXPECT_EQ(inside.foreign, 0) << "the highlight fills the label's rectangle up to its frame";
    EXPECT_NE(capture->At({first.frame.left - 1, first.frame.top + 4}), kFirstHighlight)
        << "and nothing beyond it";

    // The same figures, worked out from the 96-DPI layout.
    EXPECT_NEAR(figures["panel_height"], Px(24, dpi), 1);
    EXPECT_EQ(figures["panel_width"], client.right) << "the panel spans the client area";
    EXPECT_NEAR(figures["progress_width"], Px(116, dpi), 1);
    EXPECT_NEAR(figures["progress_height"], Px(14, dpi), 1);
    EXPECT_NEAR(figures["touch_indicator_width"], Px(56, dpi), 1);
    EXPECT_NEAR(figures["touch_indicator_height"], Px(20, dpi), 1);
    EXPECT_NEAR(figures["indicators_width"], Px(182, dpi), 1);
    EXPECT_NEAR(figures["label_width"], Px(101, dpi), 1);
    EXPECT_NEAR(figures["label_height"], Px(41, dpi), 1);

    const RECT tab = TabRect(*program, tabs, 1);
    figures["tab_height"] = tab.bottom - tab.top;

    // However large, the window lies on the screen.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const RECT outer = ScreenRect(main);
    EXPECT_TRUE(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
                outer.bottom <= work.bottom)
        << "the window " << Bounds(main) << " lies on the work area";

    std::cout << "measured at " << screenDpi << " dpi, zoom " << Zoom() << " (scale " << dpi << "):\n"
              << Write(figures);
    if (const std::wstring record = Environment(L"SCANKEYS_DPI_RECORD"); !record.empty()) {
        figures["dpi"] = dpi;
        ASSERT_TRUE(WriteWholeFile(record, Write(figures)));
    }

    const std::wstring baselinePath = Environment(L"SCANKEYS_DPI_BASELINE");
    if (baselinePath.empty()) return;
    const std::optional<std::string> text = ReadWholeFile(baselinePath);
    ASSERT_TRUE(text.has_value());
    const Figures baseline = Read(*text);
    ASSERT_EQ(baseline.count("dpi"), 1u);
    ASSERT_NE(baseline.at("dpi"), dpi) << "the baseline comes from a run at another density or zoom";
    const double factor = static_cast<double>(dpi) / baseline.at("dpi");
    for (const char* name : {"client_width", "client_height", "panel_width", "panel_height", "progress_width",
                             "progress_height", "touch_indicator_width", "touch_indicator_height",
                             "indicators_width", "label_width", "label_height"}) {
        ASSERT_EQ(baseline.count(name), 1u) << name;
        EXPECT_NEAR(figures[name], baseline.at(name) * factor, 1.0)
            << name << ": " << figures[name] << " here, " << baseline.at(name) << " at " << baseline.at("dpi");
    }
    EXPECT_GT(figures["caption_ink_height"], baseline.at("caption_ink_height"));
    EXPECT_GT(figures["tab_height"], baseline.at("tab_height"));
}

TEST_F(HighDpiE2e, SettingsStayInTheUnitsOfAProgramThatIsNotDpiAware) {
    // Left 20 and top 20 are 96-DPI units of the primary monitor.
    const RECT outer = ScreenRect(main);
    EXPECT_EQ(outer.left, Px(20, screenDpi));
    EXPECT_EQ(outer.top, Px(20, screenDpi));
    ASSERT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
    ASSERT_EQ(program->WaitForExit(), std::optional<DWORD>(0));
    const std::optional<std::string> settings = folder.ReadSettings();
    ASSERT_TRUE(settings.has_value());
    for (const char* line : {"\nTop=20\r\n", "\nLeft=20\r\n", "\nWidth=517\r\n", "\nHeight=325\r\n"})
        EXPECT_NE(settings->find(line), std::string::npos) << "written back unchanged: " << line;
}

TEST_F(HighDpiE2e, AClickOnTheSecondTabShowsTheSecondPage) {
    const RECT tab = TabRect(*program, tabs, 1);
    ASSERT_GT(tab.right, tab.left);
    const POINT middle{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ULONGLONG clickAgain = 0;
    EXPECT_TRUE(WaitUntil([&] {
        if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != 1) {
            // A click that a busy machine lost is made again, once a second.
            if (GetTickCount64() >= clickAgain) {
                Click(middle);
                clickAgain = GetTickCount64() + 1000;
            }
            return false;
        }
        const COLORREF c = CaptureWindow()->At(OnSheet(14, 14));
        return c == kSecondNormal || c == kSecondHighlight;
    })) << "the second sheet's label is on screen";
}

}  // namespace
}  // namespace scankeys::e2e
