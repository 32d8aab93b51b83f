#pragma once
// The program's own small error hierarchy. Every error carries its message as
// Shift_JIS bytes, exactly as the error display will show it (before the full
// stop rule is applied).

#include <exception>
#include <string>
#include <utility>

namespace scankeys {

// The general error: anything the error display should show.
class Exception : public std::exception {
public:
    explicit Exception(std::string messageSjis) : message_(std::move(messageSjis)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A text that is not an integer of the strict syntax.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A field position beyond the end of a split record.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A component name that is invalid or already taken.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace scankeys
