#include "platform/win32/com_apartment.h"

#include <objbase.h>

namespace scankeys {

// S_FALSE (already in this apartment) counts too: each success needs its
// CoUninitialize.
ComApartment::ComApartment()
    : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}

ComApartment::~ComApartment() {
    if (entered_) CoUninitialize();
}

}  // namespace scankeys
