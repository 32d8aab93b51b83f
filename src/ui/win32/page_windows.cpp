// A page control: the system's tab control, one tab per tab sheet in page
// order. Each sheet is a child window of the tab control that fills its
// display area; only the active page's window is shown.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "ui/forms.h"
#include "ui/win32/canvas_window.h"
#include "ui/win32/dpi.h"
#include "ui/win32/gdi_canvas.h"
#include "ui/win32/peers.h"
#include "ui/win32/win32_backend.h"

namespace scankeys::ui::win32 {
namespace {

class PageControlWindow final : public NativeWindow {
public:
    PageControlWindow(PageControl& pages, Win32Backend& backend) : NativeWindow(pages, backend), pages_(pages) {}

    bool Create() {
        HWND parent = ParentWindow();
        if (!parent) return false;
        // TCS_FOCUSNEVER: a click on a tab would otherwise take the focus,
        // and with it the activation, from the window the user types into.
        const DWORD style =
            WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_FOCUSNEVER | (ShouldShow() ? WS_VISIBLE : 0);
        if (!CreateSystemControl(WC_TABCONTROLW, style, parent)) return false;
        ApplyFont();
        RebuildTabs();
        return true;
    }

    // The area the pages fill, in the page control's coordinates.
    Rect ClientRect() const override { return UnscaleRect(DisplayArea(), Dpi()); }

    void Sync(Change what) override {
        switch (what) {
            case Change::kBounds:
                NativeWindow::Sync(what);
                PlaceSheets();
                break;
            case Change::kFont:
                ApplyFont();
                PlaceSheets();  // the tab row's height follows the font
                break;
            case Change::kPages:
                RebuildTabs();
                break;
            case Change::kActivePage:
                ShowActivePage();
                break;
            default:
                NativeWindow::Sync(what);
                break;
        }
    }

    // Puts a sheet's window in the display area and tells the sheet where it is.
    void PlaceSheet(TabSheet& sheet, HWND window) {
        const Rect area = DisplayArea();
        SetWindowPos(window, nullptr, area.left, area.top, area.width, area.height, SWP_NOZORDER | SWP_NOACTIVATE);
        const Rect model = UnscaleRect(area, Dpi());
        if (sheet.Bounds() != model) sheet.NativeBoundsChanged(model);
    }

    void CaptionChanged(const TabSheet& sheet) {
        const auto found = std::find(tabs_.begin(), tabs_.end(), &sheet);
        if (found == tabs_.end()) return;
        std::wstring text = Cp932ToWide(sheet.Caption());
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(window_, TCM_SETITEMW, static_cast<WPARAM>(found - tabs_.begin()), reinterpret_cast<LPARAM>(&item));
        PlaceSheets();  // tabs may now take another row
    }

    // The page control reports a leaving page while the page is still among
    // its controls, so its tab goes when the sheet's window does. The model
    // has chosen the next active page by then; the page control itself may
    // be on its way out, so it is not asked anything here.
    void SheetGone(const TabSheet* sheet) {
        const auto found = std::find(tabs_.begin(), tabs_.end(), sheet);
        if (found == tabs_.end()) return;
        SendMessageW(window_, TCM_DELETEITEM, static_cast<WPARAM>(found - tabs_.begin()), 0);
        tabs_.erase(found);
        PlaceSheets();
    }

protected:
    LRESULT OnNotify(const NMHDR& header) override {
        if (header.code != TCN_SELCHANGE) return 0;
        const auto index = static_cast<int>(SendMessageW(window_, TCM_GETCURSEL, 0, 0));
        TabSheet* page = index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[index] : nullptr;
        pages_.NativeActivePageChanged(page);
        ShowActivePage();
        return 0;
    }

private:
    // The area the pages fill, in pixels.
    Rect DisplayArea() const {
        RECT rc;
        GetClientRect(window_, &rc);
        SendMessageW(window_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
        rc.right = std::max(rc.right, rc.left);
        rc.bottom = std::max(rc.bottom, rc.top);
        return FromRECT(rc);
    }

    void ApplyFont() {
        // The system's default font has no Japanese glyphs on every system.
        HFONT font = backend_.Fonts().Get(pages_.GetFont(), Dpi());
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }

    void RebuildTabs() {
        SendMessageW(window_, TCM_DELETEALLITEMS, 0, 0);
        tabs_.clear();
        for (Control* child : pages_.Controls()) {
            auto* sheet = dynamic_cast<TabSheet*>(child);
            if (!sheet) continue;
            std::wstring text = Cp932ToWide(sheet->Caption());
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            SendMessageW(window_, TCM_INSERTITEMW, tabs_.size(), reinterpret_cast<LPARAM>(&item));
            tabs_.push_back(sheet);
        }
        ShowActivePage();
        PlaceSheets();
    }

    void ShowActivePage() {
        const auto found = std::find(tabs_.begin(), tabs_.end(), pages_.ActivePage());
        const WPARAM index = found == tabs_.end() ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(found - tabs_.begin());
        SendMessageW(window_, TCM_SETCURSEL, index, 0);
        // Each sheet's window knows whether it is the one to show.
        for (TabSheet* sheet : tabs_)
            if (auto* window = dynamic_cast<NativeWindow*>(sheet->Peer())) window->UpdateVisibility();
    }

    void PlaceSheets() {
        for (TabSheet* sheet : tabs_)
            if (sheet->Peer()) PlaceSheet(*sheet, reinterpret_cast<HWND>(sheet->Peer()->Handle()));
    }

    PageControl& pages_;
    std::vector<TabSheet*> tabs_;  // the sheet of each tab, in tab order
};

class SheetWindow final : public CanvasWindow {
public:
    SheetWindow(TabSheet& sheet, Win32Backend& backend) : CanvasWindow(sheet, backend), sheet_(sheet) {}

    ~SheetWindow() override {
        if (PageControlWindow* pages = Pages()) pages->SheetGone(&sheet_);
    }

    bool Create() {
        HWND parent = ParentWindow();
        if (!parent) return false;
        const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (ShouldShow() ? WS_VISIBLE : 0);
        if (!CanvasWindow::Create(0, kPaneClass, style, parent)) return false;
        if (PageControlWindow* pages = Pages()) pages->PlaceSheet(sheet_, window_);
        return true;
    }

    void Sync(Change what) override {
        PageControlWindow* pages = Pages();
        switch (what) {
            case Change::kBounds:
                // A page goes where its page control puts it.
                if (pages) {
                    pages->PlaceSheet(sheet_, window_);
                } else {
                    CanvasWindow::Sync(what);
                }
                break;
            case Change::kCaption:
                if (pages) pages->CaptionChanged(sheet_);
                break;
            default:
                CanvasWindow::Sync(what);
                break;
        }
    }

protected:
    bool ShouldShow() const override {
        const PageControl* pages = sheet_.GetPageControl();
        return ModelVisible() && pages && pages->ActivePage() == &sheet_;
    }

private:
    PageControlWindow* Pages() const { return dynamic_cast<PageControlWindow*>(FromHandle(GetParent(window_))); }

    TabSheet& sheet_;
};

}  // namespace

std::unique_ptr<WindowPeer> CreatePageControlWindow(PageControl& pages, Win32Backend& backend) {
    auto window = std::make_unique<PageControlWindow>(pages, backend);
    if (!window->Create()) return nullptr;
    return window;
}

std::unique_ptr<WindowPeer> CreateSheetWindow(TabSheet& sheet, Win32Backend& backend) {
    auto window = std::make_unique<SheetWindow>(sheet, backend);
    if (!window->Create()) return nullptr;
    return window;
}

}  // namespace scankeys::ui::win32
