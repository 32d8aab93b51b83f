#pragma once
// The common part of every peer: one native window that stands for one
// windowed control, and the window procedure that hands its messages to the
// peer.

#include "ui/win32/windows_api.h"

#include "ui/controls.h"

namespace scankeys::ui {
class Win32Backend;
}

namespace scankeys::ui::win32 {

class NativeWindow : public WindowPeer {
public:
    ~NativeWindow() override;
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(window_); }
    // In the model's 96-DPI lengths.
    Rect ClientRect() const override;
    // area is in the model's lengths.
    void Invalidate(const Rect& area) override;
    // Bounds, caption and visibility; colour and font repaint.
    void Sync(Change what) override;
    // Shows or hides the window as it should be now.
    void UpdateVisibility();
    // The density the window is shown at: its top-level window's.
    virtual int Dpi() const;

    // The peer of a window this backend made, or null for any other window.
    static NativeWindow* FromHandle(HWND window);
    // The procedure of the backend's window classes, and of the system
    // controls it takes over.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    NativeWindow(WinControl& control, Win32Backend& backend)
        : control_(control), backend_(backend) {}

    // Makes a window of one of the backend's classes at PixelBounds(); the
    // peer gets its messages from the first one on.
    bool Create(DWORD exStyle, const wchar_t* windowClass, DWORD style, HWND parent);
    // Makes a system control (tab, progress bar) at PixelBounds() and takes
    // over its messages, passing on what the peer does not handle.
    bool CreateSystemControl(const wchar_t* windowClass, DWORD style, HWND parent);
    // Where the control's bounds put the window, in pixels of its parent's
    // client area: scaled edge by edge, and an edge that lies on the
    // parent's client edge in the model lies on it on screen too.
    virtual Rect PixelBounds() const;

    // The peer's share of the messages; Default for the rest.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification this window sent to its parent, handed back to it.
    virtual LRESULT OnNotify(const NMHDR& header);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the window should be on screen now.
    virtual bool ShouldShow() const { return control_.Visible(); }
    bool ModelVisible() const { return control_.Visible(); }
    // The window of the parent control's peer (a child window's parent).
    HWND ParentWindow() const;

    WinControl& control_;
    Win32Backend& backend_;
    HWND window_ = nullptr;

private:
    void Detach();
    WNDPROC systemProcedure_ = nullptr;  // a system control's own procedure
};

}  // namespace scankeys::ui::win32
