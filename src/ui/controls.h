#pragma once
// The controls of the widget layer: a retained model. A control has an owner,
// a parent, bounds, a caption, a colour, a font and visibility; setting a
// property tells the control's native peer, if it has one. Windowed controls
// have a peer from the backend; graphic controls are painted by their parent.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "ui/component.h"
#include "ui/graphics.h"

namespace scankeys::ui {

class WinControl;

// What changed about a control, for its peer.
enum class Change { kBounds, kCaption, kColor, kFont, kVisible, kChildren, kPages, kActivePage, kPosition, kStyle, kZoom };

class Control : public Component {
public:
    explicit Control(Component* owner);
    ~Control() override;  // leaves its parent

    WinControl* Parent() const { return parent_; }
    void SetParent(WinControl* parent);

    const Rect& Bounds() const { return bounds_; }
    void SetBounds(int left, int top, int width, int height);
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.width; }
    int Height() const { return bounds_.height; }

    const std::string& Caption() const { return caption_; }  // Shift_JIS
    void SetCaption(const std::string& caption);
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    enum class Align { kNone, kTop, kClient };
    Align GetAlign() const { return align_; }
    void SetAlign(Align align) { align_ = align; }

protected:
    // Tells the native side; a change that does not change the value is not one.
    virtual void Changed(Change what) = 0;
    // Runs before the bounds change.
    virtual void BoundsChanging() {}

private:
    friend class WinControl;
    WinControl* parent_ = nullptr;
    std::list<Control*>::iterator slot_;  // this control among its parent's
    Rect bounds_;
    std::string caption_;
    Color color_ = kColorBtnFace;
    Font font_;
    bool visible_ = true;
    Align align_ = Align::kNone;
};

// A control without a window of its own: its parent paints it.
class GraphicControl : public Control {
public:
    explicit GraphicControl(Component* owner) : Control(owner) {}
    // Paints the control in its own coordinates.
    virtual void Paint(Canvas& canvas) = 0;
    // Asks the parent to repaint the control's rectangle.
    void Invalidate();

protected:
    void Changed(Change what) override;
    void BoundsChanging() override { Invalidate(); }
};

class Label : public GraphicControl {
public:
    explicit Label(Component* owner);
    void Paint(Canvas& canvas) override;

    bool autoSize = true;
    bool transparent = false;
    TextFormat format;
};

// The native side of a windowed control, made by the backend.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void Sync(Change what) = 0;
    // Repaint part of the client area (where graphic children lie).
    virtual void Invalidate(const Rect& area) = 0;
    virtual std::uintptr_t Handle() const = 0;
    // The client area in the control's own coordinates.
    virtual Rect ClientRect() const = 0;
};

class WinControl : public Control {
public:
    explicit WinControl(Component* owner);
    ~WinControl() override;  // destroys its child controls, last first

    const std::list<Control*>& Controls() const { return controls_; }
    WindowPeer* Peer() const { return peer_.get(); }
    Rect ClientRect() const;
    // Paints the visible graphic children that meet area (client coordinates).
    void PaintGraphicChildren(Canvas& canvas, const Rect& area) const;
    // Places the children aligned to the top or to the whole client area.
    void Realign(const Rect& clientArea);
    // The peer reports a move or resize that the window system made.
    void NativeBoundsChanged(const Rect& bounds);

    // While updates are open, changes of graphic children ask for no
    // repaint; the last EndUpdate repaints the whole client area once.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }

protected:
    void Changed(Change what) override;
    // Gives the control, and its windowed children, native windows once the
    // parent has one (a form makes its own at once).
    void CreatePeer();
    virtual void ChildAdded(Control& child);
    virtual void ChildRemoving(Control& child);
    // The child has left Controls().
    virtual void ChildRemoved(Control&) {}

private:
    friend class Control;
    std::list<Control*> controls_;
    std::unique_ptr<WindowPeer> peer_;
    int updating_ = 0;
};

// Opens an update of a windowed control for one scope.
class UpdateScope {
public:
    explicit UpdateScope(WinControl& control) : control_(control) { control_.BeginUpdate(); }
    ~UpdateScope() { control_.EndUpdate(); }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    WinControl& control_;
};

class Panel : public WinControl {
public:
    explicit Panel(Component* owner) : WinControl(owner) {}
};

class ProgressBar : public WinControl {
public:
    explicit ProgressBar(Component* owner) : WinControl(owner) {}
    int Position() const { return position_; }
    void SetPosition(int position);  // kept within min..max
    int min = 0, max = 100;
    bool smooth = false;

private:
    int position_ = 0;
};

}  // namespace scankeys::ui
