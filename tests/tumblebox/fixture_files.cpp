// Fixture directories and files for tumblebox's tests.
#include "fixture_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {
// Named for the test, so that tests run side by side never share files.
fs::path directoryForCurrentTest() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "tumblebox";
    if (test != nullptr) name += std::string("_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name) {
        if (c == '/') c = '_';  // parameterised names
    }
    return fs::path(testing::TempDir()) / name;
}
}  // namespace

FixtureDir::FixtureDir() : path_(directoryForCurrentTest()) {
    fs::remove_all(path_);
    fs::create_directories(path_);
}

FixtureDir::~FixtureDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string FixtureDir::file(const std::string& name) const { return (path_ / name).string(); }

std::string FixtureDir::writeText(const std::string& name, const std::string& text) const {
    const std::string target = file(name);
    std::ofstream out(target, std::ios::binary);
    out << text;
    EXPECT_TRUE(out.good()) << "cannot write " << target;
    return target;
}
