// Fixture files for tumblebox's tests: a fresh directory per test and small
// text files written into it.
#pragma once

#include <filesystem>
#include <string>

// A directory of its own for the running test, emptied when made and removed
// when the fixture goes. A death test's child process makes it anew and ends
// without removing it; the parent, which outlives the child, removes it.
class FixtureDir {
public:
    FixtureDir();
    ~FixtureDir();
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full path of `name` in the directory, as a string.
    std::string file(const std::string& name) const;
    // Writes `text` to `name` in the directory and returns its full path.
    std::string writeText(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path_;
};

// A Unix socket bound at `path` and closed again: the socket file stays.
// False when it cannot be made. A path longer than a socket address holds
// (under a long TMPDIR) works too.
bool makeSocketFile(const std::string& path);
