#pragma once
// The program's output to the desktop: synthetic keys and mouse actions.

#include <cstdint>
#include <vector>

#include "platform/services.h"

namespace scankeys {

// Mouse action codes, the first value of a Mouse label's key data.
enum MouseAction : std::int8_t {
    MouseLeftClick = 1,
    MouseLeftDouble = 2,
    MouseMiddleClick = 3,
    MouseMiddleDouble = 4,
    MouseRightClick = 5,
    MouseRightDouble = 6,
    MouseLeftDown = 8,
    MouseLeftUp = 9,
    MouseMiddleDown = 10,
    MouseMiddleUp = 11,
    MouseRightDown = 12,
    MouseRightUp = 13,
    MouseMoveBy = 37,
};

// The modifier lock bits of LockFlags.
enum LockBit : std::int32_t { LockShift = 1, LockCtrl = 2, LockAlt = 4 };

// Locked modifiers (LockShift, LockCtrl, LockAlt) go down in that order, each
// key is tapped, and the modifiers come up in reverse. Other bits are ignored.
void SendKeys(Services& services, const std::vector<std::uint8_t>& keys, std::int32_t bits);

// Value 0 is the action code (signed 8-bit); MouseMoveBy moves the cursor by
// values 1 and 2 (signed 8-bit). Empty key data does nothing; a missing
// distance counts as 0; when the cursor position cannot be read the cursor
// is left where it is.
void DoMouseAction(Services& services, const std::vector<std::uint8_t>& keys);

}  // namespace scankeys
