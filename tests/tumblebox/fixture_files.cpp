// Fixture directories and files for tumblebox's tests.
#include "fixture_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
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

// Bound through a descriptor of its directory, /proc/self/fd/N/NAME, so
// that the address stays short whatever the directory's path.
bool makeSocketFile(const std::string& path) {
    const fs::path at(path);
    const int dir = open(at.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const std::string address = "/proc/self/fd/" + std::to_string(dir) + "/" + at.filename().string();
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    bool bound = false;
    if (address.size() < sizeof socketAddress.sun_path) {
        std::memcpy(socketAddress.sun_path, address.c_str(), address.size() + 1);
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bound = listener >= 0 &&
                bind(listener, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) == 0;
        if (listener >= 0) close(listener);
    }
    close(dir);
    return bound;
}
