#pragma once
// The bytes that say what a scanner value will do: equal keys, equal
// futures, and a value made again from its key continues as the original.
// Times enter relative to the last look and cut where they stop mattering,
// so that states reached at different moments compare equal. Numbers take
// one byte where they are small, as most are: the typing-cost search keeps
// millions of keys.
//
// Each part of the scanner lists its fields once, in a template run with a
// KeyWriter (making the key) or a KeyReader (taking it back). Fields that
// only configure it (Config) may be left out, where every key in use shares
// them: a reader then keeps those of the value it restores into.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace scankeys {

// The byte that says four bytes of a number follow.
constexpr std::uint32_t kLong = 255;

class KeyWriter {
public:
    explicit KeyWriter(std::string& out, bool withConfiguration = true)
        : out_(out), withConfiguration_(withConfiguration) {}
    KeyWriter(const KeyWriter&) = delete;
    KeyWriter& operator=(const KeyWriter&) = delete;
    ~KeyWriter() { Flush(); }

    // The time the ages are measured from (the last look).
    void SetNow(std::int64_t nowMs) { now_ = nowMs; }

    void Add(std::int32_t value) {
        if (used_ + 5 > sizeof buffer_) Flush();
        // -1 to 253 in one byte, anything else as kLong and four bytes.
        const auto shifted = static_cast<std::uint32_t>(value) + 1;
        if (shifted < kLong) {
            buffer_[used_++] = static_cast<char>(shifted);
        } else {
            buffer_[used_++] = static_cast<char>(kLong);
            std::memcpy(buffer_ + used_, &value, sizeof value);
            used_ += sizeof value;
        }
    }
    void Add(std::initializer_list<std::int32_t> values) {
        for (std::int32_t value : values) Add(value);
    }

    template <class T>
    void Field(const T& value) {
        Add(static_cast<std::int32_t>(value));
    }
    template <class T>
    void Config(const T& value) {
        if (withConfiguration_) Add(static_cast<std::int32_t>(value));
    }
    // A moment that matters only while `known` (and `matters`): its age,
    // no more than limitMs; -1 when it does not matter.
    template <class Known, class Time>
    void Since(Known& known, Time& timeMs, std::int32_t limitMs, bool matters) {
        if (!known || !matters) return Add(-1);
        const std::int64_t age = now_ - timeMs;
        Add(static_cast<std::int32_t>(age < limitMs ? age : limitMs));
    }

private:
    void Flush() {
        out_.append(buffer_, used_);
        used_ = 0;
    }

    std::string& out_;
    const bool withConfiguration_;
    std::int64_t now_ = 0;
    char buffer_[128];
    std::size_t used_ = 0;
};

class KeyReader {
public:
    // The value made again takes nowMs as the time of its last look.
    KeyReader(std::string_view key, std::int64_t nowMs, bool withConfiguration = true)
        : key_(key), now_(nowMs), withConfiguration_(withConfiguration) {}
    std::int64_t Now() const { return now_; }

    std::int32_t Next() {
        if (at_ >= key_.size()) return 0;
        const auto byte = static_cast<std::uint8_t>(key_[at_++]);
        if (byte != kLong) return static_cast<std::int32_t>(byte) - 1;
        std::int32_t value = 0;
        if (at_ + sizeof value <= key_.size()) std::memcpy(&value, key_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }

    template <class T>
    void Field(T& value) {
        value = static_cast<T>(Next());
    }
    template <class T>
    void Config(T& value) {
        if (withConfiguration_) value = static_cast<T>(Next());
    }
    template <class Known, class Time>
    void Since(Known& known, Time& timeMs, std::int32_t, bool) {
        const std::int32_t age = Next();
        known = age >= 0;
        timeMs = age >= 0 ? now_ - age : 0;
    }

private:
    std::string_view key_;
    std::size_t at_ = 0;
    std::int64_t now_;
    const bool withConfiguration_;
};

}  // namespace scankeys
