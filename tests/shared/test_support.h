// Small pieces many test files share: a file's bytes, a FreeImage bitmap
// that frees itself, and the name a parameterised table gives each row.
#pragma once

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct BitmapUnload {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
// A FreeImage bitmap unloaded when it goes out of scope; null stays null.
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnload>;

// Names each row of a parameterised test by its `name` field, so that a
// failure says which row it was (for INSTANTIATE_TEST_SUITE_P).
template <typename Row>
std::string rowName(const testing::TestParamInfo<Row>& info) {
    return std::string(info.param.name);
}
