// Small pieces many test files share: a file's bytes and the name a
// parameterised table gives each row.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names each row of a parameterised test by its `name` field, so that a
// failure says which row it was (for INSTANTIATE_TEST_SUITE_P).
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
    return std::string(info.param.name);
}
