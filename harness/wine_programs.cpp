// Starting the Windows zip's programs under Wine, through the message-box
// answerer, and ending Wine after them.
#include "wine_programs.h"
#include "helper_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {
namespace fs = std::filesystem;

constexpr int kWineServerEndMs = 30000;
constexpr const char* kBoxRecord = "message-boxes.txt";

// No debug chatter on the programs' standard error, no offer to install
// Mono or Gecko in the middle of a test, and no menu builder. Wine's desktop
// folders, menus and MIME types (XDG_DATA_HOME, XDG_CONFIG_HOME) and Mesa's
// shader cache (XDG_CACHE_HOME) go in the prefix, out of the user's home; the
// prefix's setup test makes those folders (tests/windows_zip/).
EnvironmentChanges quietWine(const WinePrograms& wine) {
    const std::string home = wine.prefix + "/home";
    return {{"WINEPREFIX", wine.prefix},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe="},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_CACHE_HOME", home + "/cache"}};
}

// The path as a Windows program names it: Wine's drive Z: is the root.
std::string windowsPath(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    return text;
}

fs::path boxRecord(const WinePrograms& wine) { return fs::path(wine.prefix) / kBoxRecord; }

// The answerer starts `exe`, in the folder the harness starts it in.
DemoOptions throughAnswerer(const WinePrograms& wine, const fs::path& exe, const std::string& workDir) {
    std::error_code ignored;
    fs::remove(boxRecord(wine), ignored);
    DemoOptions options;
    options.launcher = {wine.loader, wine.answerer, windowsPath(boxRecord(wine))};
    options.program = windowsPath(exe);
    options.workDir = workDir;
    for (const auto& [name, value] : quietWine(wine)) options.env.emplace_back(name, *value);
    return options;
}

std::string exeName(const std::string& program) { return fs::path(program).filename().string() + ".exe"; }
}  // namespace

DemoOptions wineProgram(const WinePrograms& wine, const std::string& program, const std::string& workDir) {
    const std::string exe = exeName(program);
    std::error_code same;
    if (!fs::equivalent(workDir, wine.folder, same)) {
        for (const std::string& file : {exe, std::string("SDL.dll")}) {
            std::error_code failed;
            fs::copy_file(fs::path(wine.folder) / file, fs::path(workDir) / file, fs::copy_options::skip_existing,
                          failed);
            if (failed) std::fprintf(stderr, "[demo harness] cannot copy %s into %s\n", file.c_str(), workDir.c_str());
        }
    }
    return throughAnswerer(wine, fs::path(workDir) / exe, workDir);
}

DemoOptions wineProgramStartedFrom(const WinePrograms& wine, const std::string& program, const std::string& workDir) {
    return throughAnswerer(wine, fs::path(wine.folder) / exeName(program), workDir);
}

std::string messageBoxesShown(const WinePrograms& wine) {
    std::ifstream file(boxRecord(wine), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void endWine(const WinePrograms& wine) {
    const HelperResult ended = runHelper({wine.server, "-k"}, quietWine(wine), kWineServerEndMs);
    // Status 1: no wineserver was left running, which is as good.
    if (!ended.ran) std::fprintf(stderr, "[demo harness] %s -k did not end by itself\n", wine.server.c_str());
}
