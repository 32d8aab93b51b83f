/*
 * Asks Windows for the running module's path, doubling the buffer until the result fits.
 */
#include "platform/win32/executable_path.h"

#include <windows.h>

namespace scankeys {

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A truncated path returns exactly the buffer size, so equality retries; a failed call
        // returns 0 and gives an empty string.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: try a larger buffer
    }
}

}  // namespace scankeys
