/*
 * Closes the held kernel handle before adopting another.
 */
#include "platform/win32/owned_handle.h"

#include <windows.h>

namespace scankeys {

void OwnedHandle::Reset(KernelHandle handle) noexcept {
    // `handle` must not be the one already held, which closes here.
    if (handle_ != 0) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = Normalise(handle);
}

}  // namespace scankeys
