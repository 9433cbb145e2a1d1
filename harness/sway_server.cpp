// Starts and stops a private headless sway for the real-window tests on Wayland.
#include "sway_server.h"

#include "deadline.h"
#include "sway_tree.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Runs one sway per SwayServer object, in a runtime directory that holds its configuration, log
// and sockets. The constructor writes the configuration, forks sway, as an unprivileged user when
// the harness is root, and polls until both sockets exist and the output is active; only then does
// it ask for the version. Failures are left as text in failure_. The pid drives the rest:
// whichever method sees sway end reaps it, and endedHow and waitUntilReady then set the pid to -1
// so that it is not waited for or signalled again.
constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;
constexpr int kPollIntervalMs = 10;
constexpr int kMessageTimeoutMs = 10000;
const char* const kOutput = "HEADLESS-1";
const char* const kTools[] = {"sway", "swaymsg", "grim", "wtype"};
// Whom sway runs as when the harness is root, and its ids should the
// system have no such user.
const char* const kUnprivilegedUser = "nobody";
constexpr uid_t kNobodyId = 65534;
// How the child that becomes sway ends when it cannot.
constexpr int kExitCannotChangeUser = 126;
// waitUntilReady reads these two statuses back to tell a failed change of user from a failed
// start.
constexpr int kExitCannotStart = 127;

// The output the real-window tests' Xvfb has too; the background, swaybg and
// swaynag stay out (no processes of their own), and windows have no
// borders, so a capture of one is the window's pixels.
const char* const kConfig =
    "output HEADLESS-1 resolution 1024x768\n"
    "xwayland disable\n"
    "swaybg_command -\n"
    "swaynag_command -\n"
    "default_border none\n"
    "default_floating_border none\n";
// Every window floats at its own size; or is tiled, which sway does not do
// by itself to a window of fixed size, as the demos' is.
const char* const kFloatingRule = "for_window [app_id=\".*\"] floating enable\n";
const char* const kTiledRule = "for_window [app_id=\".*\"] floating disable\n";

// The software backend and renderer, and no input devices but the virtual
// keyboards the tests make.
const char* const kBackendVariables[][2] = {
    {"WLR_BACKENDS", "headless"},
    {"WLR_RENDERER", "pixman"},
    {"WLR_LIBINPUT_NO_DEVICES", "1"},
};

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Account {
    uid_t uid;
    gid_t gid;
};

// When the lookup finds no entry, 65534 serves as both user and group id.
Account unprivilegedAccount() {
    if (const passwd* entry = getpwnam(kUnprivilegedUser)) return {entry->pw_uid, entry->pw_gid};
    return {kNobodyId, kNobodyId};
}

// Reaps the child if it ends in time. A waitpid error other than an interruption, such as no such
// child, also counts as ended, since there is nothing left to wait for.
bool endedWithin(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += kPollIntervalMs) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        pauseMs(kPollIntervalMs);
    }
    return false;
}
}  // namespace

bool SwayServer::toolsInstalled() {
    for (const char* tool : kTools) {
        if (!onPath(tool)) return false;
    }
    return true;
}

const char* SwayServer::missingToolsMessage() {
    return "sway, swaymsg, grim and wtype are not all installed (tools/install-deps wayland installs them)";
}

SwayServer::SwayServer(Windows windows) : windows_(windows) {
    if (!toolsInstalled()) {
        failure_ = missingToolsMessage();
        return;
    }
    std::string dirTemplate = SWAY_RUNTIME_DIR_PREFIX "XXXXXX";
    // mkdtemp writes the chosen name over the X's in place. runtimeDir_ is set only after it
    // succeeds, so the destructor has no directory to remove otherwise.
    if (!mkdtemp(dirTemplate.data())) {
        failure_ = "cannot make a runtime directory";
        return;
    }
    runtimeDir_ = dirTemplate;
    const bool root = geteuid() == 0;
    const Account account = root ? unprivilegedAccount() : Account{getuid(), getgid()};
    const std::string config = runtimeDir_ + "/config";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // sway can read it.
    std::ofstream(config) << kConfig << (windows == Windows::kTiled ? kTiledRule : kFloatingRule);
    // The configuration stays owned by the harness's user and so must be readable by others; the
    // directory is closed to everyone but its owner, and so has to be handed to the account sway
    // will run as.
    if (chmod(config.c_str(), 0644) != 0 || chmod(runtimeDir_.c_str(), 0700) != 0 ||
        (root && chown(runtimeDir_.c_str(), account.uid, account.gid) != 0)) {
        failure_ = "cannot prepare the runtime directory " + runtimeDir_;
        return;
    }

    const std::string log = runtimeDir_ + "/log";
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        // Opened before the change of user, so the log is created with the harness's own rights
        // and sway merely inherits the descriptor.
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(devnull, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        // The user id goes last: once root is given up, the process may no longer change its
        // groups.
        if (root && (setgroups(0, nullptr) != 0 || setresgid(account.gid, account.gid, account.gid) != 0 ||
                     setresuid(account.uid, account.uid, account.uid) != 0)) {
            _exit(kExitCannotChangeUser);
        }
        // After the change of user, which clears it: sway goes with the harness.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Covers a harness that died before the death signal was requested.
        if (getppid() != parent) _exit(kExitCannotStart);
        setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        setenv("HOME", runtimeDir_.c_str(), 1);
        for (const auto& variable : kBackendVariables) setenv(variable[0], variable[1], 1);
        // Inherited values would name the display or sway of the session the harness was started
        // from.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SWAYSOCK");
        execlp("sway", "sway", "-c", config.c_str(), static_cast<char*>(nullptr));
        _exit(kExitCannotStart);
    }
    if (child < 0) {
        failure_ = "fork failed";
        return;
    }
    // Stored before the wait, because waitUntilReady polls this pid and resets it if sway ends
    // early.
    pid_ = child;
    if (!waitUntilReady()) {
        // A socket may have turned up before the start failed, so its name is dropped.
        socketName_.clear();
        if (failure_.empty()) failure_ = "sway did not start";
        const std::string line = lastLogLine();
        if (!line.empty()) failure_ += ": " + line;
        return;
    }
    readVersion();
}

// A missing or unreadable reply leaves the version fields as they were. A reply with major 1 and
// minor 7 gives {1, 7}, and a missing number counts as 0.
void SwayServer::readVersion() {
    const std::optional<std::string> reply = message({"-t", "get_version"});
    const std::optional<Json> version = reply ? parseJson(*reply) : std::nullopt;
    if (!version) return;
    version_ = {static_cast<int>(numberOr(*version, "major", 0)), static_cast<int>(numberOr(*version, "minor", 0))};
    versionText_ = textOr(*version, "human_readable", versionText_);
}

// Never blocks. The status can be collected only once, so the text is kept in ended_ and later
// calls return it again; an empty string comes back while sway still runs, and also after a failed
// start, which is described in failure_ instead.
std::string SwayServer::endedHow() {
    if (pid_ <= 0) return ended_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return "";
    pid_ = -1;
    ended_ = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                 : "ended with status " + std::to_string(WEXITSTATUS(status));
    return ended_;
}

SwayServer::~SwayServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!endedWithin(pid_, kStopTimeoutMs)) {
            kill(pid_, SIGKILL);
            // SIGKILL does not reap, so this second wait collects the process before its directory
            // is removed.
            endedWithin(pid_, kStopTimeoutMs);
        }
    }
    if (!runtimeDir_.empty()) {
        // The error_code form reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ignored;
        fs::remove_all(runtimeDir_, ignored);
    }
}

// Ready once both sockets are there and sway reports its output active.
bool SwayServer::waitUntilReady() {
    for (const Deadline deadline(kStartTimeoutMs); !deadline.passed();) {
        int status = 0;
        // Checked first in every round, so a sway that dies at once is reported straight away
        // instead of at the ten-second deadline.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (WIFEXITED(status) && WEXITSTATUS(status) == kExitCannotChangeUser) {
                failure_ = "could not become the user nobody to run sway";
            } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitCannotStart) {
                failure_ = "could not start sway";
            } else {
                failure_ = "sway ended at start-up, " + (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                                          : "with status " + std::to_string(WEXITSTATUS(status)));
            }
            return false;
        }
        std::error_code error;
        // With the error_code form, a directory that cannot be opened gives an empty loop, and the
        // next round tries again.
        for (const auto& entry : fs::directory_iterator(runtimeDir_, error)) {
            const std::string name = entry.path().filename().string();
            // "wayland-1" is taken as the socket and "wayland-1.lock" beside it is passed over.
            if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock") socketName_ = name;
            if (name.rfind("sway-ipc.", 0) == 0 && entry.path().extension() == ".sock") ipcSocket_ = entry.path();
        }
        if (!socketName_.empty() && !ipcSocket_.empty()) {
            // message builds its environment from the two socket members, so it can be asked only
            // after both are found. A failed or unparsable reply just means another round.
            const std::optional<std::string> reply = message({"-t", "get_outputs"});
            const std::optional<Json> outputs = reply ? parseJson(*reply) : std::nullopt;
            if (outputs) {
                for (const Json& output : arrayItems(*outputs)) {
                    if (textOr(output, "name", "") == kOutput && isTrue(output, "active")) return true;
                }
            }
        }
        pauseMs(kPollIntervalMs);
    }
    failure_ = "sway was not ready within " + std::to_string(kStartTimeoutMs / 1000) + " s";
    return false;
}

// Returns the last line that is not empty, or an empty string when there is no log to read.
std::string SwayServer::lastLogLine() const {
    std::ifstream in(runtimeDir_ + "/log");
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// DISPLAY is removed, not merely left unset here, so a client cannot fall back to an X server the
// harness itself can see.
EnvironmentChanges SwayServer::clientEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtimeDir_},
            {"WAYLAND_DISPLAY", socketName_},
            {"SWAYSOCK", ipcSocket_},
            {"DISPLAY", std::nullopt}};
}

// Blocks until swaymsg ends, for at most kMessageTimeoutMs. A timeout, a failed start and a
// non-zero exit status all come back as no value, so a caller cannot tell them apart.
std::optional<std::string> SwayServer::message(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"swaymsg", "--raw"};
    argv.insert(argv.end(), args.begin(), args.end());
    const HelperResult result = runHelper(argv, clientEnvironment(), kMessageTimeoutMs);
    if (!result.ran || result.status != 0) return std::nullopt;
    return result.output;
}
