/*
 * Shows, zooms and closes forms, and keeps a page control's list of tab sheets beside its list of
 * children. Control::SetParent drives the page list through three hooks: ChildAdded appends a
 * page, ChildRemoving moves the active page on while the leaving one still has an index, and
 * ChildRemoved drops the entry.
 */
#include "ui/forms.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/page_order.h"

namespace scankeys::ui {

Form::Form(Component* owner) : WinControl(owner) {
    SetVisible(false);  // shown when the message loop starts
    // A form waits for no parent window. Visibility is set before this, so the peer is made for a
    // control that is already hidden.
    CreatePeer();
}

Form::~Form() {
    Application* app = Application::Instance();
    if (app && app->MainForm() == this) app->SetMainForm(nullptr);
}

void Form::Show() { SetVisible(true); }

void Form::SetZoom(int percent) {
    if (percent <= 0 || percent == zoom_) return;
    zoom_ = percent;
    Changed(Change::kZoom);
}

void Form::Close() {
    if (onCloseQuery && !onCloseQuery()) return;
    if (onClose) onClose();  // may raise: the form then stays as it is
    closed_ = true;
    Application* app = Application::Instance();
    // Closing the main form ends the message loop; another form is only hidden, not destroyed.
    if (app && app->MainForm() == this) {
        app->Terminate();
    } else {
        SetVisible(false);
    }
}

int PageControl::PageCount() const { return static_cast<int>(pages_.size()); }

TabSheet* PageControl::Page(int index) const {
    return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int PageControl::IndexOf(const TabSheet* page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? -1 : static_cast<int>(found - pages_.begin());
}

void PageControl::SetActivePage(TabSheet* page) {
    // A page of another control is ignored, while null passes and means that no page is active.
    if (page && page->GetPageControl() != this) return;
    if (page == activePage_) return;
    activePage_ = page;
    Changed(Change::kActivePage);
}

void PageControl::NativeActivePageChanged(TabSheet* page) {
    activePage_ = page;  // the window shows it already
}

TabSheet* PageControl::FindNextPage(const TabSheet* current, bool goForward) const {
    return Page(NextPageIndex(PageCount(), IndexOf(current), goForward));
}

void PageControl::ChildAdded(Control& child) {
    WinControl::ChildAdded(child);
    if (auto* page = dynamic_cast<TabSheet*>(&child)) {
        pages_.push_back(page);
        Changed(Change::kPages);
        // Comes after kPages, so the peer has heard of the page before it is asked to show it.
        if (PageCount() == 1) SetActivePage(page);
    }
}

void PageControl::ChildRemoving(Control& child) {
    WinControl::ChildRemoving(child);
    auto* page = dynamic_cast<TabSheet*>(&child);
    if (!page) return;
    // Whichever page goes, the one after it (wrapping) becomes active.
    TabSheet* next = FindNextPage(page, true);
    // When the only page goes, the search wraps round to that same page, and none is active then.
    SetActivePage(next == page ? nullptr : next);
    Changed(Change::kPages);
}

void PageControl::ChildRemoved(Control& child) {
    WinControl::ChildRemoved(child);
    std::erase(pages_, &child);
}

// The page must leave while it is still a TabSheet. In Control's destructor the dynamic_cast in
// ChildRemoving would no longer recognise it, and the active page could go on pointing to it.
TabSheet::~TabSheet() { SetParent(nullptr); }

PageControl* TabSheet::GetPageControl() const { return dynamic_cast<PageControl*>(Parent()); }

}  // namespace scankeys::ui
