#pragma once
// The full path of the running executable, however long it is.

#include <string>

namespace scankeys {

std::wstring ExecutablePath();

}  // namespace scankeys
