#pragma once
// The system headers, for every file of this backend.

#include <windows.h>
#include <commctrl.h>
