/*
 * Turns a label's key data into synthetic input, sent event by event through Services. SendKeys
 * wraps taps in the locked modifiers, and DoMouseAction reads the same kind of byte list as an
 * action code with optional distances. Neither keeps state between calls.
 */
#include "labels/synthesis.h"

#include <initializer_list>

#include "text/key_names.h"

namespace scankeys {
namespace {

struct Modifier {
    std::int32_t bit;
    std::uint8_t key;
};
// SendKeys presses in this order and releases in the reverse, so the order of the entries matters.
constexpr Modifier kModifiers[] = {{LockShift, kVkShift}, {LockCtrl, kVkControl}, {LockAlt, kVkMenu}};

void SendButtons(Services& services, std::initializer_list<std::uint32_t> flags) {
    for (std::uint32_t flag : flags) services.MouseEvent(flag);
}

}  // namespace

// With bits 5 (LockShift and LockAlt) and one key, the events are Shift down, Alt down, key down,
// key up, Alt up, Shift up.
void SendKeys(Services& services, const std::vector<std::uint8_t>& keys, std::int32_t bits) {
    for (const auto& m : kModifiers)
        if (bits & m.bit) services.KeybdEvent(m.key, 0);
    for (std::uint8_t key : keys) {
        // Each key is released before the next goes down, so several keys are typed one after
        // another, not held together.
        services.KeybdEvent(key, 0);
        services.KeybdEvent(key, kKeyEventKeyUp);
    }
    for (auto m = std::rbegin(kModifiers); m != std::rend(kModifiers); ++m)
        if (bits & m->bit) services.KeybdEvent(m->key, kKeyEventKeyUp);
}

void DoMouseAction(Services& services, const std::vector<std::uint8_t>& keys) {
    if (keys.empty()) return;
    switch (static_cast<std::int8_t>(keys[0])) {
        case MouseLeftClick: return SendButtons(services, {kMouseLeftDown, kMouseLeftUp});
        case MouseLeftDouble: return SendButtons(services, {kMouseLeftDown, kMouseLeftUp, kMouseLeftDown, kMouseLeftUp});
        case MouseMiddleClick: return SendButtons(services, {kMouseMiddleDown, kMouseMiddleUp});
        case MouseMiddleDouble:
            return SendButtons(services, {kMouseMiddleDown, kMouseMiddleUp, kMouseMiddleDown, kMouseMiddleUp});
        case MouseRightClick: return SendButtons(services, {kMouseRightDown, kMouseRightUp});
        case MouseRightDouble:
            return SendButtons(services, {kMouseRightDown, kMouseRightUp, kMouseRightDown, kMouseRightUp});
        // The codes for a press alone leave the button down after the call, until a matching
        // release is sent.
        case MouseLeftDown: return SendButtons(services, {kMouseLeftDown});
        case MouseLeftUp: return SendButtons(services, {kMouseLeftUp});
        case MouseMiddleDown: return SendButtons(services, {kMouseMiddleDown});
        case MouseMiddleUp: return SendButtons(services, {kMouseMiddleUp});
        case MouseRightDown: return SendButtons(services, {kMouseRightDown});
        case MouseRightUp: return SendButtons(services, {kMouseRightUp});
        case MouseMoveBy: {
            ScreenPoint at;
            if (!services.GetCursorPos(at)) return;
            // The bytes are read as signed so that the cursor can move both ways: 0xFB is -5,
            // which is left for dx and up for dy.
            const int dx = keys.size() > 1 ? static_cast<std::int8_t>(keys[1]) : 0;
            const int dy = keys.size() > 2 ? static_cast<std::int8_t>(keys[2]) : 0;
            services.SetCursorPos(at.x + dx, at.y + dy);
            return;
        }
        default: return;
    }
}

}  // namespace scankeys
