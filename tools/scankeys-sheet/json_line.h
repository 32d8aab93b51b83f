#pragma once
// JSON as scankeys-sheet writes it: keys in the order they were set, on one
// line, texts in UTF-8 (anything that is not is replaced, never thrown at).

#include <nlohmann/json.hpp>
#include <string>

namespace scankeys::tool {

using Json = nlohmann::ordered_json;

inline std::string JsonLine(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace scankeys::tool
