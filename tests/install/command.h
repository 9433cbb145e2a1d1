// Runs a command to its end, as the install tests need: in a given working
// directory, with variables set or removed, its output captured.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct CommandResult {
    bool exited = false;
    int status = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

struct CommandOptions {
    std::string workDir = "/";
    // A value of nullopt removes the variable.
    using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;
    Environment env;
};

CommandResult runCommand(const std::vector<std::string>& argv, const CommandOptions& options = {});

// A new directory LABEL-XXXXXX in the temporary directory (TMPDIR, else
// /tmp), or an empty path when it cannot be made.
std::filesystem::path newTempDirectory(const std::string& label);
