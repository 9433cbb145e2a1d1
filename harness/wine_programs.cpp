// Starting the Windows zip's programs under Wine, and ending Wine after them.
#include "wine_programs.h"
#include "helper_command.h"

#include <cstdio>
#include <filesystem>

namespace {
constexpr int kWineServerEndMs = 30000;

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
}  // namespace

DemoOptions wineProgram(const WinePrograms& wine, const std::string& program) {
    DemoOptions options;
    const std::string exe = std::filesystem::path(program).filename().string() + ".exe";
    options.program = (std::filesystem::path(wine.folder) / exe).string();
    options.launcher = {wine.loader};
    options.workDir = wine.folder;
    for (const auto& [name, value] : quietWine(wine)) options.env.emplace_back(name, *value);
    return options;
}

void endWine(const WinePrograms& wine) {
    const HelperResult ended = runHelper({wine.server, "-k"}, quietWine(wine), kWineServerEndMs);
    // Status 1: no wineserver was left running, which is as good.
    if (!ended.ran) std::fprintf(stderr, "[demo harness] %s -k did not end by itself\n", wine.server.c_str());
}
