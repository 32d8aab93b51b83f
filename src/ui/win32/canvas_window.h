#pragma once
// A window that the widget layer paints: its colour, then its graphic
// children (labels have no windows of their own). Forms, panels and tab
// sheets are such windows.

#include "ui/win32/native_window.h"

namespace scankeys::ui::win32 {

class CanvasWindow : public NativeWindow {
protected:
    using NativeWindow::NativeWindow;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Paints area (client coordinates) of the window on dc.
    void PaintOn(HDC dc, const RECT& area);
    // What a kind of window draws between its background and its children.
    virtual void PaintFrame(HDC) {}

private:
    // Paints through an off-screen bitmap, so that nothing flickers.
    void PaintBuffered(HDC dc, const RECT& area);
};

}  // namespace scankeys::ui::win32
