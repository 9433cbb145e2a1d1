// The harness's Xvfb: the screen it was asked for, and a start that reports
// no display stopped and tried again, shown with a stand-in for Xvfb that
// stays silent or ends the first times it runs.
#include "xvfb_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

// Last: Xlib's macros (None, Status) would clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace {
namespace fs = std::filesystem;

// Short: the stand-in never answers late, it answers or it does not.
constexpr int kStandInWaitMs = 100;
constexpr const char* kStandInDisplay = "4321";

// What the stand-in does on one start.
enum class Start { Silent, Ends, Answers };

std::string shellFor(Start start) {
    switch (start) {
    case Start::Silent: return "exec sleep 600";
    case Start::Ends: return "exit 1";
    case Start::Answers: return std::string("echo ") + kStandInDisplay + " >&\"$2\"; exec sleep 600";
    }
    return "";
}

// A stand-in for Xvfb in a directory of its own: its first start does
// `first`, every later one `later`; each start's process id goes into a file.
class StandInXvfb {
public:
    StandInXvfb(Start first, Start later) {
        std::string pattern = testing::TempDir() + "xvfb-stand-in-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        std::ofstream script(command());
        // $2 is the descriptor that -displayfd names.
        script << "#!/bin/bash\n"
               << "echo $$ >> '" << pidsFile().string() << "'\n"
               << "if [ \"$(wc -l < '" << pidsFile().string() << "')\" -eq 1 ]; then " << shellFor(first)
               << "; else " << shellFor(later) << "; fi\n";
        script.close();
        fs::permissions(command(), fs::perms::owner_all);
    }
    ~StandInXvfb() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    StandInXvfb(const StandInXvfb&) = delete;
    StandInXvfb& operator=(const StandInXvfb&) = delete;

    std::string command() const { return (dir_ / "Xvfb").string(); }
    std::vector<pid_t> starts() const {
        std::vector<pid_t> pids;
        std::ifstream in(pidsFile());
        for (pid_t pid; in >> pid;) pids.push_back(pid);
        return pids;
    }

private:
    fs::path pidsFile() const { return dir_ / "pids"; }
    fs::path dir_;
};

bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

struct RetryCase {
    const char* name;
    Start first;
    Start later;
    int startsTried;
    bool reports;  // a display in the end
};

class XvfbRetry : public testing::TestWithParam<RetryCase> {};

// An Xvfb among many on a busy machine may never answer: the harness stops
// it and starts another, and a test no longer fails for it.
TEST_P(XvfbRetry, StartThatReportsNoDisplayIsStoppedAndTriedAgain) {
    const RetryCase& row = GetParam();
    const StandInXvfb standIn(row.first, row.later);
    XvfbStart start;
    start.command = standIn.command();
    start.firstWaitMs = kStandInWaitMs;
    std::vector<pid_t> starts;
    {
        const XvfbServer server({}, start);
        EXPECT_EQ(server.startsTried(), row.startsTried) << server.failure();
        starts = standIn.starts();
        ASSERT_EQ(static_cast<int>(starts.size()), row.startsTried);
        if (row.reports) {
            EXPECT_EQ(server.display(), std::string(":") + kStandInDisplay) << server.failure();
            EXPECT_TRUE(server.running());
            EXPECT_FALSE(gone(starts.back())) << "the server that answered should still run";
        } else {
            EXPECT_EQ(server.display(), "");
            EXPECT_FALSE(server.running());
            EXPECT_NE(server.failure().find("reported no display in 4 starts"), std::string::npos) << server.failure();
        }
        // Every start that did not answer is stopped, and reaped.
        for (std::size_t i = 0; i + (row.reports ? 1 : 0) < starts.size(); ++i) {
            EXPECT_TRUE(gone(starts[i])) << "start " << i + 1 << " is still running";
        }
    }
    EXPECT_TRUE(gone(starts.back())) << "the server should end with its owner";
}

INSTANTIATE_TEST_SUITE_P(Starts, XvfbRetry,
                         testing::Values(RetryCase{"SilentOnceThenAnswers", Start::Silent, Start::Answers, 2, true},
                                         RetryCase{"EndsOnceThenAnswers", Start::Ends, Start::Answers, 2, true},
                                         RetryCase{"AnswersAtOnce", Start::Answers, Start::Answers, 1, true},
                                         RetryCase{"NeverAnswers", Start::Silent, Start::Silent, 4, false}),
                         [](const testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// A missing Xvfb is said at once, not retried.
TEST(XvfbServerStart, MissingProgramIsSaidAtOnce) {
    XvfbStart start;
    start.command = testing::TempDir() + "no-such-xvfb";
    const XvfbServer server({}, start);
    EXPECT_EQ(server.startsTried(), 1);
    EXPECT_EQ(server.display(), "");
    EXPECT_NE(server.failure().find("is it installed?"), std::string::npos) << server.failure();
}

struct ScreenCase {
    const char* name;
    const char* screen;
    int width;
    int height;
};

class XvfbScreen : public testing::TestWithParam<ScreenCase> {};

// The screen shapes the window tests try the programs on.
TEST_P(XvfbScreen, HasTheSizeAskedFor) {
    XvfbStart start;
    start.screen = GetParam().screen;
    const XvfbServer server({}, start);
    ASSERT_FALSE(server.display().empty()) << server.failure();
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(DisplayWidth(display, DefaultScreen(display)), GetParam().width);
    EXPECT_EQ(DisplayHeight(display, DefaultScreen(display)), GetParam().height);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Screens, XvfbScreen,
                         testing::Values(ScreenCase{"Default", kXvfbDefaultScreen, 1024, 768},
                                         ScreenCase{"Wide", "1920x1080x24", 1920, 1080}),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });
}  // namespace
