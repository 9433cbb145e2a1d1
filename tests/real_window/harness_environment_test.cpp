// The environment the window harness starts the programs in: a private
// runtime directory of their own, as a desktop session gives, so that SDL
// over SDL 3 finds no Wayland and libwayland has nothing to complain about.
#include "demo_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {
constexpr int kExitTimeoutMs = 15000;

// A program that reports the runtime directory it was given (path, mode,
// owner, number of entries) and WAYLAND_DISPLAY, then leaves a file there.
const char* const kReportScript = R"(#!/bin/sh
echo "$XDG_RUNTIME_DIR"
stat -c '%a %u' "$XDG_RUNTIME_DIR"
ls -A "$XDG_RUNTIME_DIR" | wc -l
echo "wayland=${WAYLAND_DISPLAY-unset}"
touch "$XDG_RUNTIME_DIR/left-behind"
)";

struct Report {
    std::string runtimeDir;
    std::string modeAndOwner;
    int entries = -1;
    std::string wayland;
};

class HarnessEnvironmentTest : public testing::Test {
protected:
    void SetUp() override {
        std::string dirTemplate = testing::TempDir() + "harness-environment-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
        dir_ = dirTemplate;
        const std::filesystem::path script = dir_ / "report-environment";
        std::ofstream(script) << kReportScript;
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        options_.program = script.string();
        options_.workDir = dir_.string();
        // As on a Wayland desktop: the programs must not reach its compositor.
        setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    }
    void TearDown() override {
        unsetenv("WAYLAND_DISPLAY");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Runs the script with no display and reads what it reported; the
    // harness has gone, with whatever it made, when this returns.
    Report run() {
        std::string output;
        {
            DemoProcess demo = DemoProcess::start(options_);
            const ExitResult result = demo.waitForExit(kExitTimeoutMs);
            EXPECT_TRUE(result.exited && result.status == 0) << demo.standardError();
            output = demo.standardOutput();
        }
        std::istringstream lines(output);
        Report report;
        std::getline(lines, report.runtimeDir);
        std::getline(lines, report.modeAndOwner);
        lines >> report.entries >> report.wayland;
        return report;
    }

    std::filesystem::path dir_;
    DemoOptions options_;
};

TEST_F(HarnessEnvironmentTest, ProgramsGetAFreshPrivateRuntimeDirectoryRemovedAfterwards) {
    const Report first = run();
    ASSERT_FALSE(first.runtimeDir.empty());
    EXPECT_EQ(first.runtimeDir.front(), '/');
    EXPECT_EQ(first.modeAndOwner, "700 " + std::to_string(getuid()));
    EXPECT_EQ(first.entries, 0);
    EXPECT_EQ(first.wayland, "wayland=unset");
    EXPECT_FALSE(std::filesystem::exists(first.runtimeDir)) << "left behind: " << first.runtimeDir;

    const Report second = run();
    EXPECT_NE(second.runtimeDir, first.runtimeDir);
    EXPECT_EQ(second.entries, 0) << "the first run's file must not be seen again";
}

TEST_F(HarnessEnvironmentTest, ARuntimeDirectoryTheTestSetsWins) {
    const std::filesystem::path own = dir_ / "own-runtime";
    std::filesystem::create_directory(own);
    std::filesystem::permissions(own, std::filesystem::perms::owner_all);
    options_.env = {{"XDG_RUNTIME_DIR", own.string()}};

    const Report report = run();
    EXPECT_EQ(report.runtimeDir, own.string());
    EXPECT_TRUE(std::filesystem::exists(own / "left-behind")) << "the test's own directory is the test's to remove";
}
}  // namespace
