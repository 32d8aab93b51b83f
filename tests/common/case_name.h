#pragma once
// Test names for table-driven suites, from each case's `name` description.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace scankeys::testing {

// Letters and digits of the description, "_" for everything else.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace scankeys::testing
