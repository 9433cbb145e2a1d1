// The fixture the real-window tests share: one private Xvfb for each test
// suite, the demos started on it, and the check that a run ended cleanly.
#pragma once

#include "demo_process.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class DemoWindowTest : public testing::Test {
protected:
    static constexpr int kExitTimeoutMs = 15000;

    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_FALSE(server->display().empty()) << server->failure(); }

    // Starts `program` on this suite's server in `workDir`, by default the
    // run directory that holds the model and its texture.
    static DemoProcess startDemo(const std::string& program, const std::string& workDir = DEMOS_RUN_DIR,
                                 std::vector<std::pair<std::string, std::string>> env = {}) {
        DemoOptions options;
        options.program = program;
        options.workDir = workDir;
        options.display = server->display();
        options.env = std::move(env);
        return DemoProcess::start(options);
    }

    // The run ended through exit or a return from main, with status 0.
    static void expectCleanExit(DemoProcess& demo) {
        const ExitResult result = demo.waitForExit(kExitTimeoutMs);
        EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (timed out)" : "");
        EXPECT_EQ(result.status, 0) << demo.standardError();
    }

    inline static std::unique_ptr<XvfbServer> server;
};
