// SPDX-License-Identifier: MIT
// A table case's own words as its GoogleTest name.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace orvel::test {

/// The case's name with its spaces as underscores (GoogleTest takes no spaces).
/// Case is any table row with a name field.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        c = c == ' ' ? '_' : c;
    return name;
}

}  // namespace orvel::test
