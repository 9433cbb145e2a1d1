// The installed launcher, copied into a relocated tree whose program is a
// stand-in that reports how it was started: where it runs, what it is given
// and that its status comes back; the options it answers itself. Also
// run-demo's check for a display.
#include "command.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr const char* kScaling = "SDL12COMPAT_OPENGL_SCALING";
constexpr int kExitBrokenInstall = 127;
// One screen of a terminal.
constexpr int kScreenLines = 24;
constexpr std::size_t kScreenColumns = 80;
const CommandOptions::Environment kNoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

// Reports its working directory, the scaling variable and its arguments
// into $STANDIN_REPORT, then ends with $STANDIN_STATUS.
constexpr const char* kStandIn = R"SH(#!/bin/bash
set -euo pipefail
{
  echo "cwd=$(pwd -P)"
  if [ -n "${SDL12COMPAT_OPENGL_SCALING+set}" ]; then echo "scaling=[$SDL12COMPAT_OPENGL_SCALING]"; else echo "scaling=unset"; fi
  echo "args=$*"
} > "$STANDIN_REPORT"
exit "${STANDIN_STATUS:-0}"
)SH";

// The programs the launcher and run-demo run before they give their advice.
const char* const kShellTools[] = {"bash", "env", "dirname", "readlink", "id"};

// A directory for PATH in DIR holding links to the shell tools, and, when
// WITH_XVFB, stand-ins named xvfb-run and xauth: a machine with Xvfb's
// tools or one without.
std::string pathWithTools(const fs::path& dir, bool withXvfb) {
    fs::create_directories(dir);
    for (const char* tool : kShellTools) {
        for (const char* bin : {"/usr/bin/", "/bin/"}) {
            if (fs::exists(std::string(bin) + tool)) {
                fs::create_symlink(std::string(bin) + tool, dir / tool);
                break;
            }
        }
    }
    if (withXvfb) {
        for (const char* tool : {"xvfb-run", "xauth"}) {
            std::ofstream(dir / tool) << "#!/bin/sh\nexit 1\n";
            fs::permissions(dir / tool, fs::perms::owner_all);
        }
    }
    return dir.string();
}

// What the no-display advice begins with where xvfb-run is missing: its
// install, through sudo unless root.
std::string xvfbInstall(const std::string& command) { return (geteuid() == 0 ? "" : "sudo ") + command; }

// A tree laid out as an installation under some prefix, in a new directory.
class RelocatedLauncher : public testing::Test {
protected:
    void SetUp() override {
        root_ = newTempDirectory("launcher-test");
        ASSERT_FALSE(root_.empty());
        prefix_ = root_ / "some" / "prefix";
        fs::create_directories(prefix_ / INSTALL_GAMESDIR);
        fs::create_directories(prefix_ / INSTALL_PROGRAMDIR);
        fs::create_directories(dataDir());
        fs::create_directories(elsewhere());
        fs::copy_file(INSTALLED_TUMBLEBOX_LAUNCHER, launcher());
        std::ofstream(standIn()) << kStandIn;
        fs::permissions(standIn(), fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path launcher() const { return prefix_ / INSTALL_GAMESDIR / "tumblebox"; }
    fs::path standIn() const { return prefix_ / INSTALL_PROGRAMDIR / "tumblebox"; }
    fs::path dataDir() const { return fs::path(prefix_ / INSTALL_DATADIR); }
    fs::path elsewhere() const { return root_ / "elsewhere"; }
    fs::path report() const { return root_ / "report"; }

    CommandResult start(const fs::path& command, CommandOptions options = {},
                        const std::vector<std::string>& args = {"one", "two words"}) {
        options.workDir = elsewhere().string();
        options.env.insert(options.env.begin(), {{"STANDIN_REPORT", report().string()}, {"DISPLAY", ":99"}});
        std::vector<std::string> argv = {command.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return runCommand(argv, options);
    }
    std::string reported() const { return readFile(report()); }

    fs::path root_;
    fs::path prefix_;
};

TEST_F(RelocatedLauncher, RunsTheProgramInItsDataDirectoryWithItsArguments) {
    const CommandResult result = start(launcher());
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(reported().find("cwd=" + fs::canonical(dataDir()).string() + "\n"), std::string::npos) << reported();
    EXPECT_NE(reported().find("args=one two words\n"), std::string::npos) << reported();
}

// A link to the launcher, say from ~/bin, still finds the tree it points into.
TEST_F(RelocatedLauncher, WorksThroughASymbolicLink) {
    const fs::path link = elsewhere() / "tumblebox";
    fs::create_symlink(launcher(), link);
    const CommandResult result = start(link);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(reported().find("cwd=" + fs::canonical(dataDir()).string() + "\n"), std::string::npos) << reported();
}

TEST_F(RelocatedLauncher, PassesTheProgramsExitStatusUnchanged) {
    for (const int status : {0, 1, 3, 5, 42}) {
        CommandOptions options;
        options.env = {{"STANDIN_STATUS", std::to_string(status)}};
        const CommandResult result = start(launcher(), options);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, status) << result.errors;
    }
}

// Where SDL draws on X11, scaling is off unless the user has said
// otherwise; any value of theirs, even an empty one, reaches the program as
// it is.
TEST_F(RelocatedLauncher, TurnsOpenGLScalingOffUnlessTheUserSetIt) {
    const struct {
        std::optional<std::string> userValue;
        std::string seen;
    } cases[] = {
        {std::nullopt, "scaling=[0]"},
        {"1", "scaling=[1]"},
        {"0", "scaling=[0]"},
        {"", "scaling=[]"},
    };
    for (const auto& [userValue, seen] : cases) {
        CommandOptions options;
        options.env = {{kScaling, userValue}};
        const CommandResult result = start(launcher(), options);
        ASSERT_EQ(result.status, 0) << result.errors;
        EXPECT_NE(reported().find(seen + "\n"), std::string::npos)
            << "user value " << (userValue ? "[" + *userValue + "]" : "unset") << ": " << reported();
    }
}

// Scaling goes off only where SDL draws on X11, as it picks its driver:
// the one chosen, else X11 wherever DISPLAY is set. On Wayland it stays on,
// so that a window the compositor tiles shows the whole picture.
TEST_F(RelocatedLauncher, TurnsScalingOffOnlyWhereSdlDrawsOnX11) {
    const struct {
        const char* session;
        CommandOptions::Environment env;
        const char* seen;
    } cases[] = {
        {"only DISPLAY", {{"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}, "scaling=[0]"},
        {"DISPLAY and WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", "wayland-9"}, {"SDL_VIDEODRIVER", std::nullopt}}, "scaling=[0]"},
        {"only WAYLAND_DISPLAY", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "wayland-9"}, {"SDL_VIDEODRIVER", std::nullopt}},
         "scaling=unset"},
        {"both, wayland chosen", {{"WAYLAND_DISPLAY", "wayland-9"}, {"SDL_VIDEODRIVER", "wayland"}}, "scaling=unset"},
        {"only WAYLAND_DISPLAY, x11 chosen", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "wayland-9"}, {"SDL_VIDEODRIVER", "x11"}},
         "scaling=[0]"},
    };
    for (const auto& row : cases) {
        CommandOptions options;
        options.env = row.env;
        options.env.emplace_back(kScaling, std::nullopt);
        const CommandResult result = start(launcher(), options);
        ASSERT_EQ(result.status, 0) << row.session << ": " << result.errors;
        EXPECT_NE(reported().find(std::string(row.seen) + "\n"), std::string::npos) << row.session << ": " << reported();
    }
}

// Without a display SDL would fall back to the text terminal; the launcher
// says what to do instead, in one line, and starts nothing. A video driver
// the user chose is left to SDL.
// The advice works as typed: where xvfb-run or xauth is missing, it begins
// with their install.
TEST_F(RelocatedLauncher, WithNoDisplaySaysWhatToDoUnlessADriverIsChosen) {
    const std::string prefix =
        "tumblebox: no display (DISPLAY and WAYLAND_DISPLAY are unset): run it in a desktop session, "
        "or under Xvfb with: ";
    const struct {
        bool withXvfb;
        std::string advice;
    } cases[] = {{true, "xvfb-run -a -s -noreset tumblebox"},
                 {false, xvfbInstall("apt-get install xvfb xauth") + " && xvfb-run -a -s -noreset tumblebox"}};
    for (const auto& [withXvfb, advice] : cases) {
        CommandOptions options;
        options.env = kNoDisplay;
        options.env.push_back({"PATH", pathWithTools(root_ / (withXvfb ? "with-xvfb" : "without-xvfb"), withXvfb)});
        const CommandResult result = start(launcher(), options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, prefix + advice + "\n");
        EXPECT_FALSE(fs::exists(report())) << "the program should not have started";
    }

    CommandOptions noDisplay;
    noDisplay.env = kNoDisplay;
    CommandResult result;

    for (const auto& [name, value] : {std::pair{"WAYLAND_DISPLAY", "wayland-0"}, {"SDL_VIDEODRIVER", "dummy"}}) {
        CommandOptions options = noDisplay;
        options.env.push_back({name, value});
        result = start(launcher(), options);
        EXPECT_EQ(result.status, 0) << name << ": " << result.errors;
    }
}

TEST_F(RelocatedLauncher, ABrokenInstallationIsNamedInOneLine) {
    fs::remove(standIn());
    CommandResult result = start(launcher());
    EXPECT_EQ(result.status, kExitBrokenInstall);
    EXPECT_EQ(result.errors.rfind("tumblebox: cannot find the program ", 0), 0u) << result.errors;
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;

    std::ofstream(standIn()) << kStandIn;
    fs::permissions(standIn(), fs::perms::owner_all);
    fs::remove_all(dataDir());
    result = start(launcher());
    EXPECT_EQ(result.status, kExitBrokenInstall);
    EXPECT_NE(result.errors.find("tumblebox: cannot enter the data directory "), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
}

// --help and --version are the launcher's own: answered with no display, the
// program never started, whatever else is on the command line.
TEST_F(RelocatedLauncher, AnswersHelpAndVersionWithoutADisplayOrTheProgram) {
    const std::string version = "tumblebox (demos3d) " PROJECT_VERSION "\n";
    const struct {
        std::vector<std::string> args;
        std::string outputStart;
    } cases[] = {
        {{"--help"}, "Usage: tumblebox [--help | --version]\n"},
        {{"one", "--help", "two"}, "Usage: tumblebox"},
        {{"--version"}, version},
        {{"--version", "--help"}, version},
    };
    for (const auto& [args, outputStart] : cases) {
        CommandOptions options;
        options.env = kNoDisplay;
        const CommandResult result = start(launcher(), options, args);
        SCOPED_TRACE(args.front());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output.rfind(outputStart, 0), 0u) << result.output;
        EXPECT_EQ(result.errors, "");
        EXPECT_FALSE(fs::exists(report())) << "the program should not have started";
    }
    EXPECT_EQ(start(launcher(), {}, {"--version"}).output, version);
}

// Arguments that only look like the two options reach the program.
TEST_F(RelocatedLauncher, PassesEveryOtherArgumentToTheProgram) {
    const CommandResult result = start(launcher(), {}, {"-h", "--help=yes", "--versions", "help", "-"});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_NE(reported().find("args=-h --help=yes --versions help -\n"), std::string::npos) << reported();
}

// The number at the start of TEXT, or "" when it does not start with a digit.
std::string leadingNumber(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    return text.substr(0, digits);
}

// The statuses a manual page lists under EXIT STATUS, as ".B N" lines.
std::set<std::string> manualPageStatuses(const std::string& page) {
    const std::string source = readFile(page);
    const std::size_t begin = source.find(".SH EXIT STATUS\n");
    std::istringstream lines(source.substr(begin + 1, source.find("\n.SH ", begin + 1) - begin));
    std::set<std::string> statuses;
    for (std::string line; std::getline(lines, line);) {
        const std::string number = line.rfind(".B ", 0) == 0 ? leadingNumber(line.substr(3)) : "";
        if (!number.empty() && line.size() == 3 + number.size()) statuses.insert(number);
    }
    return statuses;
}

// The statuses --help lists, as "  N  what" lines under "Exit status:".
std::set<std::string> helpStatuses(const std::string& help) {
    std::istringstream lines(help.substr(help.find("\nExit status:\n") + 1));
    std::set<std::string> statuses;
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        const std::string number = line.rfind("  ", 0) == 0 ? leadingNumber(line.substr(2)) : "";
        if (!number.empty()) statuses.insert(number);
    }
    return statuses;
}

// Each demo's help fits one screen, names its keys, and lists the exit
// statuses its manual page lists, no more and no fewer; the page quotes the
// launcher's --version line as it is printed.
TEST(LauncherHelp, FitsOneScreenAndAgreesWithTheManualPage) {
    const struct {
        std::string launcher;
        std::string page;
        std::vector<std::string> keys;
    } demos[] = {
        {INSTALLED_TUMBLEBOX_LAUNCHER, MAN_DIR "/tumblebox.6", {"Space", "Escape"}},
        {INSTALLED_SPIRALGROVE_LAUNCHER, MAN_DIR "/spiralgrove.6", {"Up", "Down", "Left", "Right", "Escape"}},
    };
    for (const auto& [launcher, page, keys] : demos) {
        SCOPED_TRACE(launcher);
        CommandOptions options;
        options.env = kNoDisplay;
        const CommandResult result = runCommand({launcher, "--help"}, options);
        ASSERT_EQ(result.status, 0) << result.errors;
        std::istringstream lines(result.output);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_LE(line.size(), kScreenColumns) << line;
        }
        EXPECT_LE(count, kScreenLines - 1) << "with the prompt, the help should fit one screen";
        for (const std::string& key : keys) EXPECT_NE(result.output.find(key), std::string::npos) << key;
        const std::set<std::string> listed = helpStatuses(result.output);
        EXPECT_TRUE(listed.count("0") && listed.count("127")) << result.output;
        EXPECT_EQ(listed, manualPageStatuses(page));
        const std::string version = runCommand({launcher, "--version"}, options).output;
        ASSERT_FALSE(version.empty());
        EXPECT_NE(readFile(page).find(version.substr(0, version.size() - 1)), std::string::npos)
            << page << " should name the version as the launcher prints it: " << version;
    }
}

// run-demo checks for a display before it installs, configures or builds;
// where xvfb-run or xauth is missing, its advice installs them first.
TEST(RunDemo, WithNoDisplaySaysHowToRunItUnderXvfb) {
    const fs::path root = newTempDirectory("run-demo-test");
    ASSERT_FALSE(root.empty());
    const struct {
        bool withXvfb;
        std::string advice;
    } cases[] = {{true, "xvfb-run -a -s -noreset tools/run-demo spiralgrove"},
                 {false, "tools/install-deps xvfb && xvfb-run -a -s -noreset tools/run-demo spiralgrove"}};
    for (const auto& [withXvfb, advice] : cases) {
        CommandOptions options;
        options.env = kNoDisplay;
        options.env.push_back({"PATH", pathWithTools(root / (withXvfb ? "with-xvfb" : "without-xvfb"), withXvfb)});
        const CommandResult result = runCommand({RUN_DEMO, "spiralgrove"}, options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors,
                  "run-demo: no display (DISPLAY and WAYLAND_DISPLAY are unset): run it in a desktop session, "
                  "or under Xvfb with: " +
                      advice + "\n");
        EXPECT_EQ(result.output, "");
    }
    fs::remove_all(root);
}

}  // namespace
