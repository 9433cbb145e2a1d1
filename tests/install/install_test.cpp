// `cmake --install` into a temporary DESTDIR: the tree against Debian's games
// layout, the desktop entries and manual pages as their tools see them, and
// each installed launcher started from an unrelated directory under Xvfb.
#include "command.h"
#include "demo_window_test.h"
#include "installed_picture.h"
#include "png_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

constexpr int kFirstFramesMs = 700;
constexpr const char* kPrefix = "/usr";
constexpr const char* kScaling = "SDL12COMPAT_OPENGL_SCALING";
const char* const kDemos[] = {"tumblebox", "spiralgrove"};
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// What the launchers leave in SDL12COMPAT_OPENGL_SCALING when the user set
// nothing: off where SDL draws on X11, as under Xvfb; on Wayland, where the
// window tests give the programs only WAYLAND_DISPLAY, SDL's own default.
std::string launcherDefaultScaling() { return onWayland() ? "unset" : "[0]"; }

// One variable of a running process's environment, or "unset".
std::string environmentValue(pid_t pid, const std::string& name) {
    const std::string environ = readFile("/proc/" + std::to_string(pid) + "/environ");
    std::istringstream entries(environ);
    std::string entry;
    while (std::getline(entries, entry, '\0')) {
        if (entry.rfind(name + "=", 0) == 0) return "[" + entry.substr(name.size() + 1) + "]";
    }
    return "unset";
}

fs::path newDirectory() { return newTempDirectory("install-test"); }

// `cmake --install` into DESTDIR, under kPrefix; MANIFEST, if given, gets
// the install's list of files, and DIRECTORIES its list of the directories
// it made. The install rewrites the build tree's one install_manifest.txt
// and install_directories.txt, and the install tests run side by side, so
// each holds a lock from its install until it has read the lists.
CommandResult installInto(const fs::path& destdir, std::string* manifest = nullptr,
                          std::string* directories = nullptr) {
    const int lock = open(BUILD_DIR "/install_manifest.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) flock(lock, LOCK_EX);
    CommandOptions options;
    options.env = {{"DESTDIR", destdir.string()}};
    const CommandResult result = runCommand({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", kPrefix}, options);
    if (manifest) *manifest = readFile(BUILD_DIR "/install_manifest.txt");
    if (directories) *directories = readFile(BUILD_DIR "/install_directories.txt");
    if (lock >= 0) close(lock);
    return result;
}

class InstalledTree : public DemoWindowTest {
protected:
    static void SetUpTestSuite() {
        DemoWindowTest::SetUpTestSuite();
        destdir = newDirectory();
        if (destdir.empty()) return;
        installed = installInto(destdir);
        // The launchers' default is what is tested; the user's own value is set per test.
        unsetenv(kScaling);
    }
    static void TearDownTestSuite() {
        if (!destdir.empty()) fs::remove_all(destdir);
        DemoWindowTest::TearDownTestSuite();
    }
    void SetUp() override {
        DemoWindowTest::SetUp();
        ASSERT_EQ(installed.status, 0) << installed.output << installed.errors;
    }

    static fs::path under(const std::string& path) { return destdir / (std::string(kPrefix).substr(1) + "/" + path); }

    inline static fs::path destdir;
    inline static CommandResult installed;
};

// Every file the install writes, and nothing else.
std::set<std::string> expectedFiles() {
    std::set<std::string> files;
    for (const std::string demo : kDemos) {
        files.insert(std::string(INSTALL_GAMESDIR) + "/" + demo);
        files.insert(std::string(INSTALL_PROGRAMDIR) + "/" + demo);
        files.insert(std::string(INSTALL_DESKTOPDIR) + "/" + demo + ".desktop");
        files.insert(std::string(INSTALL_METAINFODIR) + "/" + APPSTREAM_ID_PREFIX "." + demo + ".metainfo.xml");
        files.insert(std::string(INSTALL_MAN6DIR) + "/" + demo + ".6.gz");
        for (const int size : kIconSizes) {
            const std::string sized = std::to_string(size) + "x" + std::to_string(size);
            files.insert(std::string(INSTALL_ICONDIR) + "/" + sized + "/apps/" + demo + ".png");
        }
    }
    files.insert(std::string(INSTALL_DATADIR) + "/pinchos.3ds");
    files.insert(std::string(INSTALL_DATADIR) + "/pinchos.png");
    files.insert(std::string(INSTALL_DOCDIR) + "/copyright");
    files.insert(std::string(INSTALL_DOCDIR) + "/changelog.gz");
    return files;
}

TEST_F(InstalledTree, HoldsEveryFileOfDebiansGamesLayoutAndNoOther) {
    const fs::path prefix = under("");
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!entry.is_directory()) found.insert(fs::relative(entry.path(), prefix).string());
    }
    EXPECT_EQ(found, expectedFiles());

    for (const std::string demo : kDemos) {
        for (const std::string dir : {INSTALL_GAMESDIR, INSTALL_PROGRAMDIR}) {
            const fs::perms mode = fs::status(under(dir + "/" + demo)).permissions();
            EXPECT_NE(mode & fs::perms::others_exec, fs::perms::none) << dir << "/" << demo << " should be executable";
        }
    }
}

TEST_F(InstalledTree, IconsArePicturesOfTheirThemeSizes) {
    for (const std::string demo : kDemos) {
        for (const int size : kIconSizes) {
            const std::string sized = std::to_string(size) + "x" + std::to_string(size);
            const std::string path = under(std::string(INSTALL_ICONDIR) + "/" + sized + "/apps/" + demo + ".png").string();
            const std::optional<png_file::Image> icon = png_file::read(path);
            ASSERT_TRUE(icon.has_value()) << path << " is not an 8-bit RGB or RGBA PNG";
            EXPECT_EQ(icon->width, size) << path;
            EXPECT_EQ(icon->height, size) << path;
        }
    }
}

TEST_F(InstalledTree, DesktopEntriesAreValidAndNameTheInstalledCommandAndIcon) {
    for (const std::string demo : kDemos) {
        const fs::path entry = under(std::string(INSTALL_DESKTOPDIR) + "/" + demo + ".desktop");
        const CommandResult validated = runCommand({"desktop-file-validate", entry.string()});
        EXPECT_EQ(validated.status, 0) << validated.output << validated.errors;
        EXPECT_EQ(validated.output + validated.errors, "") << "desktop-file-validate should have nothing to say";
        const std::string text = readFile(entry);
        for (const std::string& line : {"Exec=" + demo, "Icon=" + demo, std::string("Terminal=false")}) {
            EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << entry << " lacks " << line;
        }
        const std::size_t comment = text.find("\nComment=");
        ASSERT_NE(comment, std::string::npos) << entry;
        EXPECT_NE(text.substr(comment, text.find('\n', comment + 1) - comment).find("Escape quits"), std::string::npos)
            << entry << ": the Comment should name the keys";
    }
}

// What software centres read: valid to appstreamcli without a warning, and
// naming the installed desktop entry, the licence, a content rating and this
// version.
TEST_F(InstalledTree, AppStreamMetadataIsValidAndNamesTheDesktopEntry) {
    for (const std::string demo : kDemos) {
        const std::string id = std::string(APPSTREAM_ID_PREFIX) + "." + demo;
        const fs::path metainfo = under(std::string(INSTALL_METAINFODIR) + "/" + id + ".metainfo.xml");
        const CommandResult validated = runCommand({"appstreamcli", "validate", "--no-net", "--no-color", metainfo.string()});
        EXPECT_EQ(validated.status, 0) << validated.output << validated.errors;
        for (const std::string severity : {"\nE: ", "\nW: "}) {
            EXPECT_EQ(("\n" + validated.output).find(severity), std::string::npos) << validated.output;
        }
        const std::string text = readFile(metainfo);
        const std::string desktopEntry = demo + ".desktop";
        for (const std::string& element : {"<id>" + id + "</id>", std::string("<project_license>MIT</project_license>"),
                                           std::string("<metadata_license>MIT</metadata_license>"),
                                           std::string("<content_rating type=\"oars-1.1\""),
                                           "<launchable type=\"desktop-id\">" + desktopEntry + "</launchable>",
                                           std::string("<release version=\"" PROJECT_VERSION "\""),
                                           std::string("Escape quits")}) {
            EXPECT_NE(text.find(element), std::string::npos) << metainfo << " lacks " << element;
        }
        EXPECT_TRUE(fs::is_regular_file(under(std::string(INSTALL_DESKTOPDIR) + "/" + desktopEntry))) << desktopEntry;
    }
}

// groff's -ww warns about anything man would show badly.
TEST_F(InstalledTree, ManualPagesHaveTheirSectionsAndRenderWithoutWarnings) {
    const std::string sections[] = {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "FILES", "EXIT STATUS", "ENVIRONMENT", "SEE ALSO"};
    for (const std::string demo : kDemos) {
        const std::string page = under(std::string(INSTALL_MAN6DIR) + "/" + demo + ".6.gz").string();
        const CommandResult checked = runCommand({"bash", "-c", "set -o pipefail; gzip -dc \"$0\" | groff -ww -z -man", page});
        EXPECT_EQ(checked.status, 0) << page << ": " << checked.errors;
        EXPECT_EQ(checked.errors, "") << page;
        const std::string source = runCommand({"gzip", "-dc", page}).output;
        for (const std::string& section : sections) {
            EXPECT_NE(source.find(".SH " + section + "\n"), std::string::npos) << page << " lacks " << section;
        }
        for (const std::string message : {"No se puede inicializar SDL: ", "No se puede definir el \"video mode\": ",
                                          "DISPLAY", "SDL_VIDEODRIVER", "SDL12COMPAT_OPENGL_SCALING"}) {
            EXPECT_NE(source.find(message), std::string::npos) << page << " lacks " << message;
        }
    }
    const std::string tumblebox = runCommand({"gzip", "-dc", under(std::string(INSTALL_MAN6DIR) + "/tumblebox.6.gz").string()}).output;
    for (const std::string message : {"No se puede importar el modelo \"pinchos.3ds\": ",
                                      "El modelo \"pinchos.3ds\" no tiene mallas o materiales", ".B 2\n", ".B 3\n",
                                      ".B 4\n", ".B 5\n", ".B 6\n", "pinchos.3ds\n", "pinchos.png\n",
                                      "tiene caras con v\\('ertices que no existen", "es demasiado grande para el corral",
                                      "es un directorio", "67,108,864 pixels", "1 GiB", "not a regular file"}) {
        EXPECT_NE(tumblebox.find(message), std::string::npos) << "tumblebox(6) lacks " << message;
    }
}

// Started from a directory that has nothing to do with the demos, each
// installed launcher runs the installed program in the data directory, turns
// OpenGL scaling off on X11, draws what the window tests see, and ends with 0 when
// asked to close.
TEST_F(InstalledTree, LaunchersDrawFromAnyDirectoryAndEndWithZeroOnClose) {
    for (const std::string demo : kDemos) {
        SCOPED_TRACE(demo);
        DemoProcess started = startDemo(under(std::string(INSTALL_GAMESDIR) + "/" + demo).string(), "/");
        ASSERT_TRUE(started.hasWindow()) << started.standardOutput() << started.standardError();
        const std::string proc = "/proc/" + std::to_string(started.pid());
        EXPECT_EQ(fs::read_symlink(proc + "/exe"), fs::canonical(under(std::string(INSTALL_PROGRAMDIR) + "/" + demo)));
        EXPECT_EQ(fs::read_symlink(proc + "/cwd"), fs::canonical(under(INSTALL_DATADIR)));
        EXPECT_EQ(environmentValue(started.pid(), kScaling), launcherDefaultScaling());
        pauseMs(kFirstFramesMs);
        const Screenshot shot = started.capture();
        shot.savePng("installed-" + demo + ".png");
        EXPECT_EQ(installed::pictureFault(demo, shot), "");
        started.requestClose();
        expectCleanExit(started);
    }
}

// Through the installed launcher and through the build tree's, which
// run-demo starts, the real program gets scaling off by default on X11 (on
// Wayland SDL's own default) and the user's own value when there is one.
TEST_F(InstalledTree, LaunchersSetScalingOffUnlessTheUserSetIt) {
    const std::string launchers[] = {under(std::string(INSTALL_GAMESDIR) + "/tumblebox").string(),
                                     std::string(BUILD_DIR) + "/launchers/tumblebox"};
    const struct {
        std::optional<std::string> userValue;
        std::string seen;
    } cases[] = {{std::nullopt, launcherDefaultScaling()}, {"1", "[1]"}, {"", "[]"}};
    for (const std::string& launcher : launchers) {
        for (const auto& [userValue, seen] : cases) {
            std::vector<std::pair<std::string, std::string>> env;
            if (userValue) env.push_back({kScaling, *userValue});
            DemoProcess started = startDemo(launcher, "/", env);
            ASSERT_TRUE(started.hasWindow()) << launcher << ": " << started.standardError();
            EXPECT_EQ(environmentValue(started.pid(), kScaling), seen) << launcher;
            started.requestClose();
            expectCleanExit(started);
        }
    }
}

// tools/run-demo as a user runs it from the checkout, with no argument: it
// finds a display, build/ already built, and starts the build tree's
// launcher, and so the program itself, which draws and ends with 0 when
// asked to close. In the Wayland pass the session has only WAYLAND_DISPLAY.
class RunDemoWindow : public DemoWindowTest {
protected:
    static void SetUpTestSuite() {
        DemoWindowTest::SetUpTestSuite();
        unsetenv(kScaling);  // the launcher's default is what is tested
    }
};

TEST_F(RunDemoWindow, StartsTumbleboxThroughTheBuildTreesLauncher) {
    if (!RUN_DEMO_STARTS_THIS_BUILD) GTEST_SKIP() << "run-demo builds and starts build/, not " BUILD_DIR;
    DemoProcess started = startDemo(RUN_DEMO, "/");
    ASSERT_TRUE(started.hasWindow()) << started.standardOutput() << started.standardError();
    const std::string proc = "/proc/" + std::to_string(started.pid());
    EXPECT_EQ(fs::read_symlink(proc + "/exe"), fs::canonical(DEMOS_RUN_DIR "/tumblebox"));
    EXPECT_EQ(environmentValue(started.pid(), kScaling), launcherDefaultScaling());
    pauseMs(kFirstFramesMs);
    const Screenshot shot = started.capture();
    shot.savePng("run-demo-tumblebox.png");
    EXPECT_EQ(installed::pictureFault("tumblebox", shot), "");
    started.requestClose();
    expectCleanExit(started);
}

// The commands of the documented recipe for removing what `cmake --install`
// put in place (docs/install.md): its first shell block after "To remove the package:".
std::string documentedRemovalRecipe() {
    const std::string page = readFile(INSTALL_DOC_FILE);
    const std::size_t section = page.find("To remove the package:");
    const std::size_t begin = page.find("```sh\n", section);
    const std::size_t end = page.find("\n```", begin);
    if (section == std::string::npos || begin == std::string::npos || end == std::string::npos) return "";
    return page.substr(begin + 6, end - begin - 6);
}

// The lines of LISTED, each a path under kPrefix, relative to kPrefix into
// RELATIVE and inside DESTDIR into INSIDE.
void underDestdir(const std::string& listed, const fs::path& destdir, std::set<std::string>& relative,
                  std::ostringstream& inside) {
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.rfind(std::string(kPrefix) + "/", 0), 0u) << line;
        relative.insert(fs::relative(line, kPrefix).string());
        inside << destdir.string() << line << "\n";
    }
}

// Every directory under the prefix that holds an installed file, up to the
// prefix, but for those given as there before.
std::set<std::string> directoriesOf(const std::set<std::string>& files, const std::set<std::string>& before) {
    std::set<std::string> directories;
    for (const std::string& file : files) {
        for (fs::path dir = fs::path(file).parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (!before.count(dir.string())) directories.insert(dir.string());
        }
    }
    return directories;
}

// The recipe run as written, but without sudo and on this install's own
// lists: every installed file goes, and every directory the install made,
// the package's own among them; a directory that was there before stays,
// and so does another program's file.
TEST(InstallRemoval, DocumentedRecipeRemovesEveryInstalledFileAndThePackagesOwnDirectories) {
    const fs::path destdir = newDirectory();
    ASSERT_FALSE(destdir.empty());
    const fs::path prefix = destdir / std::string(kPrefix).substr(1);
    const fs::path gamesDir = prefix / INSTALL_GAMESDIR;
    const fs::path otherEntry = prefix / INSTALL_DESKTOPDIR / "other.desktop";
    fs::create_directories(gamesDir);
    fs::create_directories(otherEntry.parent_path());
    std::ofstream(otherEntry) << "[Desktop Entry]\n";

    std::string manifest;
    std::string directories;
    const CommandResult installed = installInto(destdir, &manifest, &directories);
    ASSERT_EQ(installed.status, 0) << installed.output << installed.errors;
    // The lists name the paths as the installed system sees them, without
    // DESTDIR; the copies the recipe reads name them inside DESTDIR, so that
    // nothing outside it is touched.
    std::set<std::string> listed;
    std::ostringstream filesInside;
    underDestdir(manifest, destdir, listed, filesInside);
    EXPECT_EQ(listed, expectedFiles()) << "install_manifest.txt should list every installed file";
    std::set<std::string> made;
    std::ostringstream directoriesInside;
    underDestdir(directories, destdir, made, directoriesInside);
    const std::set<std::string> before = {INSTALL_GAMESDIR, fs::path(INSTALL_DESKTOPDIR).parent_path().string(),
                                          INSTALL_DESKTOPDIR};
    EXPECT_EQ(made, directoriesOf(expectedFiles(), before))
        << "install_directories.txt should list every directory the install made, and no other";

    std::string recipe = documentedRemovalRecipe();
    ASSERT_NE(recipe.find("build/install_manifest.txt"), std::string::npos) << recipe;
    ASSERT_NE(recipe.find("build/install_directories.txt"), std::string::npos) << recipe;
    const fs::path manifestCopy = destdir.string() + ".manifest";
    const fs::path directoriesCopy = destdir.string() + ".directories";
    std::ofstream(manifestCopy) << filesInside.str();
    std::ofstream(directoriesCopy) << directoriesInside.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"sudo ", ""},
                                   {"build/install_manifest.txt", manifestCopy.string()},
                                   {"build/install_directories.txt", directoriesCopy.string()}}) {
        for (std::size_t at = recipe.find(from); at != std::string::npos; at = recipe.find(from, at + to.size())) {
            recipe.replace(at, from.size(), to);
        }
    }
    const CommandResult removed = runCommand({"bash", "-c", "set -euo pipefail\n" + recipe});
    EXPECT_EQ(removed.status, 0) << recipe << "\n" << removed.output << removed.errors;

    std::set<std::string> left;
    std::set<std::string> leftDirectories;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        (entry.is_directory() ? leftDirectories : left).insert(fs::relative(entry.path(), prefix).string());
    }
    EXPECT_EQ(left, std::set<std::string>{fs::relative(otherEntry, prefix).string()});
    EXPECT_EQ(leftDirectories, before) << "the directories there before, and only they, should stay";
    fs::remove_all(destdir);
    fs::remove(manifestCopy);
    fs::remove(directoriesCopy);
}

}  // namespace
