/*
 * Keeps the tree of controls and passes property changes on to the window system. A setter returns
 * early on an equal value, otherwise stores the new one and calls Changed: a windowed control then
 * syncs its peer, a graphic one invalidates its rectangle in the parent's peer. New bounds of a
 * windowed control also realign its children through their own SetBounds, so a resize works its
 * way down the tree and stops where nothing differs.
 */
#include "ui/controls.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/backend.h"

namespace scankeys::ui {

Control::Control(Component* owner) : Component(owner) {}

Control::~Control() { SetParent(nullptr); }

void Control::SetParent(WinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        WinControl* old = parent_;
        // This hook runs while the child is still linked: a graphic child needs its parent to have
        // its place repainted, and a page control needs the page's index to find the next one.
        // ChildRemoved runs once both links are gone.
        old->ChildRemoving(*this);
        old->controls_.erase(slot_);
        parent_ = nullptr;
        old->ChildRemoved(*this);
    }
    if (parent) {
        parent_ = parent;
        slot_ = parent->controls_.insert(parent->controls_.end(), this);
        parent->ChildAdded(*this);
    }
}

void Control::SetBounds(int left, int top, int width, int height) {
    const Rect bounds{left, top, width, height};
    if (bounds == bounds_) return;
    // A graphic control invalidates its old rectangle here and its new one in Changed, so a move
    // repaints both places.
    BoundsChanging();
    bounds_ = bounds;
    Changed(Change::kBounds);
}

void Control::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed(Change::kCaption);
}

void Control::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    Changed(Change::kColor);
}

void Control::SetFont(const Font& font) {
    if (font == font_) return;
    font_ = font;
    Changed(Change::kFont);
}

void Control::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed(Change::kVisible);  // a graphic control's place is repainted later, as it now is
}

void GraphicControl::Invalidate() {
    if (Parent() && Parent()->Peer() && !Parent()->Updating()) Parent()->Peer()->Invalidate(Bounds());
}

void GraphicControl::Changed(Change) { Invalidate(); }

Label::Label(Component* owner) : GraphicControl(owner) {}

void Label::Paint(Canvas& canvas) {
    const Rect area{0, 0, Width(), Height()};
    if (!transparent) canvas.FillRect(area, GetColor());
    canvas.TextRect(area, Caption(), GetFont(), format);
}

WinControl::WinControl(Component* owner) : Control(owner) {}

// The derived part is gone by now, so leaving children reach WinControl's own hooks and not, say,
// PageControl's, whose page list no longer exists. A child also leaves its owner's list as it
// dies, so Component's destructor does not delete it a second time.
WinControl::~WinControl() {
    while (!controls_.empty()) delete controls_.back();  // each leaves this list
    peer_.reset();
}

void WinControl::CreatePeer() {
    if (peer_) return;
    Application* app = Application::Instance();
    if (!app) return;
    peer_ = app->GetBackend().CreatePeer(*this);
    if (!peer_) return;
    for (Control* child : controls_)
        if (auto* windowed = dynamic_cast<WinControl*>(child)) windowed->CreatePeer();
    Realign(ClientRect());
}

void WinControl::ChildAdded(Control& child) {
    if (auto* windowed = dynamic_cast<WinControl*>(&child); windowed && peer_) windowed->CreatePeer();
    if (child.GetAlign() != Align::kNone) Realign(ClientRect());
    if (auto* graphic = dynamic_cast<GraphicControl*>(&child)) graphic->Invalidate();
    Changed(Change::kChildren);
}

void WinControl::ChildRemoving(Control& child) {
    if (auto* graphic = dynamic_cast<GraphicControl*>(&child)) graphic->Invalidate();
}

void WinControl::Changed(Change what) {
    if (peer_) peer_->Sync(what);
    if (what == Change::kBounds) Realign(ClientRect());
}

Rect WinControl::ClientRect() const {
    return peer_ ? peer_->ClientRect() : Rect{0, 0, Width(), Height()};
}

// Top children stack in list order; client children all get what is left. In an area 300 wide and
// 200 high, top children 24 and 30 high land at 0 and 24, and a client child gets top 54 and
// height 146.
void WinControl::Realign(const Rect& clientArea) {
    Rect rest = clientArea;
    for (Control* child : controls_) {
        if (!child->Visible() || child->GetAlign() != Align::kTop) continue;
        // Only the space taken is cut, not the child: with 20 left, a child 50 high keeps its 50
        // and the rest ends at 0 instead of -30.
        const int height = std::min(child->Height(), rest.height);
        child->SetBounds(rest.left, rest.top, rest.width, child->Height());
        rest.top += height;
        rest.height -= height;
    }
    for (Control* child : controls_)
        if (child->Visible() && child->GetAlign() == Align::kClient)
            child->SetBounds(rest.left, rest.top, rest.width, rest.height);
}

void WinControl::EndUpdate() {
    if (--updating_ == 0 && peer_) peer_->Invalidate(peer_->ClientRect());
}

void WinControl::NativeBoundsChanged(const Rect& bounds) {
    bounds_ = bounds;  // the window is there already: no Sync back
    Realign(ClientRect());
}

void WinControl::PaintGraphicChildren(Canvas& canvas, const Rect& area) const {
    for (Control* child : controls_) {
        auto* graphic = dynamic_cast<GraphicControl*>(child);
        if (!graphic || !graphic->Visible() || !graphic->Bounds().Intersects(area)) continue;
        // Paint draws from 0,0 of the control, so the canvas must know the control's place first;
        // the null after the loop takes that back.
        canvas.SetControlArea(&graphic->Bounds());
        graphic->Paint(canvas);
    }
    canvas.SetControlArea(nullptr);
}

void ProgressBar::SetPosition(int position) {
    // Needs min <= max, as std::clamp does. With 0..100, a position of 130 becomes 100, and a
    // second 130 is then no change.
    position = std::clamp(position, min, max);
    if (position == position_) return;
    position_ = position;
    Changed(Change::kPosition);
}

}  // namespace scankeys::ui
