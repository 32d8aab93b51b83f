#pragma once
// The system headers, for every file of this backend. Canvas::DrawText is a
// method of the widget layer, not the system's A/W name switch.

#include <windows.h>
#include <commctrl.h>

#undef DrawText
