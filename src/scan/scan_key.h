#pragma once
// The bytes that say what a scanner value will do: equal keys, equal
// futures. Times enter relative to the last look and cut where they stop
// mattering, so that states reached at different moments compare equal.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace scankeys {

inline void AppendKeyInts(std::string& key, std::initializer_list<std::int32_t> values) {
    for (std::int32_t value : values) key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// How long ago `thenMs` was at `nowMs`, no more than `limitMs`: older than
// that, no rule can tell the difference.
inline std::int32_t KeyAge(std::int64_t nowMs, std::int64_t thenMs, std::int32_t limitMs) {
    const std::int64_t age = nowMs - thenMs;
    return static_cast<std::int32_t>(age < limitMs ? age : limitMs);
}

}  // namespace scankeys
