// The advice tools/run-demo gives on a machine with no display, typed as it
// stands in the checkout, time after time: each time xvfb-run starts a bare
// Xvfb, the demo draws on it, and it ends with 0 when asked to close. (The
// launchers give the same xvfb-run command; launcher_test pins both texts.) A bare Xvfb has no other
// client, so it resets when SDL 1.2's first, probing connection closes, and
// the program's real connection a moment later may be refused; the advice
// must keep that from happening, on every start.
#include "command.h"
#include "deadline.h"
#include "installed_picture.h"
#include "test_support.h"
#include "window_driver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr const char* kDemo = "tumblebox";
constexpr const char* kAdviceLead = "under Xvfb with: ";
// One start in three failed without the mend; twenty show it all but surely.
constexpr int kTimesTyped = 20;
constexpr int kPollMs = 20;
constexpr int kStartMs = 20000;
// A start that fails ends in SDL_Init or in setting the mode, within a
// moment; the test connects to the server only once the program has lived
// this long, so that its own connection never keeps a bare server from
// resetting.
constexpr int kAliveBeforeLookingMs = 1500;
constexpr int kFirstFramesMs = 700;
constexpr int kExitMs = 15000;

// What run-demo says to type when there is no display.
std::string runDemoAdvice() {
    CommandOptions options;
    options.workDir = PROJECT_SOURCE_DIR;
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    const CommandResult said = runCommand({RUN_DEMO, kDemo}, options);
    const std::size_t lead = said.errors.find(kAdviceLead);
    if (lead == std::string::npos) return "";
    std::string advice = said.errors.substr(lead + std::string(kAdviceLead).size());
    while (!advice.empty() && advice.back() == '\n') advice.pop_back();
    return advice;
}

// The typed command, in a process group of its own as a shell starts a job,
// its output kept in a file; killed with the group should the test end first.
class TypedCommand {
public:
    TypedCommand(const std::string& command, const fs::path& workDir, const fs::path& tempDir,
                 const fs::path& outputFile) {
        group_ = fork();
        if (group_ == 0) {
            setpgid(0, 0);
            if (chdir(workDir.c_str()) != 0) _exit(126);
            setenv("TMPDIR", tempDir.c_str(), 1);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"}) unsetenv(name);
            const int devnull = open("/dev/null", O_RDONLY);
            const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(devnull, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execlp("bash", "bash", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (group_ > 0) setpgid(group_, group_);
    }
    ~TypedCommand() {
        if (group_ <= 0 || ended_) return;
        kill(-group_, SIGKILL);
        waitpid(group_, nullptr, 0);
    }
    TypedCommand(const TypedCommand&) = delete;
    TypedCommand& operator=(const TypedCommand&) = delete;

    pid_t group() const { return group_; }
    // The command's exit status once it has ended, -1 while it runs.
    int endedWith() {
        if (!ended_) {
            int status = 0;
            pid_t done;
            do {
                done = waitpid(group_, &status, WNOHANG);
            } while (done < 0 && errno == EINTR);
            if (done != group_) return -1;
            ended_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return status_;
    }

private:
    pid_t group_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

std::vector<std::string> commandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> words;
    for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
    return words;
}

// The processes of `group` whose program is `exe` (by its path, or by its
// name alone when `exe` has no slash).
std::vector<pid_t> groupProcesses(pid_t group, const std::string& exe) {
    std::vector<pid_t> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (getpgid(pid) != group) continue;
        std::error_code error;
        const fs::path program = fs::read_symlink(entry.path() / "exe", error);
        if (error) continue;
        if (exe.find('/') == std::string::npos ? program.filename() == exe : program == exe) found.push_back(pid);
    }
    return found;
}

// The server xvfb-run started: its display and authority file.
struct XvfbSeen {
    std::string display;
    std::string authority;
};

XvfbSeen serverOf(pid_t xvfb) {
    XvfbSeen seen;
    const std::vector<std::string> words = commandLine(xvfb);
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].size() > 1 && words[i][0] == ':') seen.display = words[i];
        if (words[i] == "-auth" && i + 1 < words.size()) seen.authority = words[i + 1];
    }
    return seen;
}

// One typing of the advice: empty when the demo drew and ended with 0 on a
// close request, else what went wrong.
std::string typeOnce(const std::string& advice, const fs::path& scratch, int time) {
    const fs::path output = scratch / ("output-" + std::to_string(time));
    TypedCommand typed(advice, PROJECT_SOURCE_DIR, scratch / "tmp", output);
    if (typed.group() <= 0) return "cannot start bash";
    const std::string program = fs::canonical(DEMOS_RUN_DIR "/tumblebox").string();

    std::vector<pid_t> demo;
    for (const Deadline deadline(kStartMs); demo.empty(); pauseMs(kPollMs)) {
        if (typed.endedWith() >= 0) return "ended with " + std::to_string(typed.endedWith()) + " before the demo started: " + readFile(output);
        if (deadline.passed()) return "the demo had not started: " + readFile(output);
        demo = groupProcesses(typed.group(), program);
    }
    pauseMs(scaledMs(kAliveBeforeLookingMs));
    if (typed.endedWith() >= 0) return "ended with " + std::to_string(typed.endedWith()) + ": " + readFile(output);
    const std::vector<pid_t> xvfb = groupProcesses(typed.group(), "Xvfb");
    if (xvfb.size() != 1) return "not one Xvfb in the command's group but " + std::to_string(xvfb.size());
    const XvfbSeen server = serverOf(xvfb.front());
    if (server.display.empty() || server.authority.empty()) return "Xvfb's display or authority not on its command line";

    setenv("XAUTHORITY", server.authority.c_str(), 1);
    std::unique_ptr<WindowDriver> driver = connectToX(server.display);
    unsetenv("XAUTHORITY");
    if (!driver) return "cannot reach " + server.display;
    bool window = false;
    for (const Deadline deadline(kStartMs); !window && !deadline.passed(); pauseMs(kPollMs)) {
        window = driver->findWindow(demo.front()) != 0;
    }
    if (!window) return "no window on " + server.display + ": " + readFile(output);
    pauseMs(kFirstFramesMs);
    const Screenshot shot = driver->capture();
    const std::string fault = installed::pictureFault(kDemo, shot);
    if (!fault.empty()) {
        shot.savePng("headless-advice-" + std::to_string(time) + ".png");
        return "the picture: " + fault;
    }
    driver->requestClose();
    driver.reset();  // the server goes with the command
    for (const Deadline deadline(kExitMs); typed.endedWith() < 0; pauseMs(kPollMs)) {
        if (deadline.passed()) return "still running after the close request";
    }
    if (typed.endedWith() != 0) return "ended with " + std::to_string(typed.endedWith()) + ": " + readFile(output);
    return "";
}

TEST(HeadlessAdvice, TypedTwentyTimesTheDemoDrawsEveryTime) {
    if (!RUN_DEMO_STARTS_THIS_BUILD) GTEST_SKIP() << "run-demo builds and starts build/, not " BUILD_DIR;
    const std::string advice = runDemoAdvice();
    ASSERT_FALSE(advice.empty()) << "run-demo gave no advice";
    ASSERT_EQ(advice.rfind("xvfb-run ", 0), 0u) << "advice that installs first, or no xvfb-run: " << advice;
    const fs::path scratch = newTempDirectory("headless-advice");
    ASSERT_FALSE(scratch.empty());
    fs::create_directories(scratch / "tmp");

    int failed = 0;
    for (int time = 1; time <= kTimesTyped; ++time) {
        const std::string fault = typeOnce(advice, scratch, time);
        if (!fault.empty()) {
            ++failed;
            ADD_FAILURE() << "typing " << time << " of " << kTimesTyped << ", `" << advice << "`: " << fault;
        }
    }
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(fs::is_empty(scratch / "tmp")) << "xvfb-run left something in its TMPDIR";
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}
}  // namespace
