#pragma once
// A kernel handle with one owner.

#include <utility>

#include "platform/services.h"

namespace scankeys {

// Owns one kernel handle and closes it when it goes. Both 0 and the all-ones
// value CreateFile returns on failure count as "no handle".
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(KernelHandle handle) noexcept : handle_(Normalise(handle)) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.handle_, 0));
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { Reset(); }

    explicit operator bool() const noexcept { return handle_ != 0; }
    KernelHandle Get() const noexcept { return handle_; }
    KernelHandle Release() noexcept { return std::exchange(handle_, 0); }
    // Closes the handle held so far and takes the new one.
    void Reset(KernelHandle handle = 0) noexcept;

private:
    static KernelHandle Normalise(KernelHandle handle) noexcept {
        return handle == ~KernelHandle{0} ? 0 : handle;
    }
    KernelHandle handle_ = 0;
};

}  // namespace scankeys
