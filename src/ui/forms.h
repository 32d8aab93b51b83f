#pragma once
// Top-level form, page control and its tab sheets.

#include <functional>
#include <vector>

#include "ui/controls.h"

namespace scankeys::ui {

class TabSheet;

class Form : public WinControl {
public:
    explicit Form(Component* owner);
    ~Form() override;

    bool stayOnTop = false;
    bool sizeable = true;
    bool minimizeBox = true, maximizeBox = true;

    // Asks onCloseQuery, then runs onClose; when it returns, the form is
    // closed and, as the main form, ends the application. An error from
    // onClose abandons the close and goes on to the caller.
    void Close();
    // False refuses the close: nothing else happens, and no error.
    std::function<bool()> onCloseQuery;
    std::function<void()> onClose;
    bool Closed() const { return closed_; }
    // Makes the form visible on screen.
    void Show();
    // Tells the window about a change of the style flags above.
    void ApplyStyle() { Changed(Change::kStyle); }
    // How large the window shows the form and everything in it, in percent.
    // Only the screen sees it: bounds and font sizes stay unzoomed.
    int Zoom() const { return zoom_; }
    void SetZoom(int percent);

private:
    bool closed_ = false;
    int zoom_ = 100;
};

class PageControl : public WinControl {
public:
    explicit PageControl(Component* owner) : WinControl(owner) {}

    int PageCount() const;
    TabSheet* Page(int index) const;
    int IndexOf(const TabSheet* page) const;
    TabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TabSheet* page);  // null or one of the pages
    // The page after (or before) current in page order, wrapping; with no
    // current page, the first (or last). Null when there are no pages.
    TabSheet* FindNextPage(const TabSheet* current, bool goForward) const;
    // The peer reports a tab the user clicked.
    void NativeActivePageChanged(TabSheet* page);

protected:
    void ChildAdded(Control& child) override;
    void ChildRemoving(Control& child) override;
    void ChildRemoved(Control& child) override;

private:
    TabSheet* activePage_ = nullptr;
    // The pages among the children, in their order: a panel of a thousand
    // sheets asks for them by number while each loads.
    std::vector<TabSheet*> pages_;
};

// A page of a page control; its caption is the tab text.
class TabSheet : public WinControl {
public:
    explicit TabSheet(Component* owner) : WinControl(owner) {}
    // Leaves the page control before its controls die, so that the page
    // control picks its next active page from a whole sheet.
    ~TabSheet() override;
    PageControl* GetPageControl() const;
};

}  // namespace scankeys::ui
