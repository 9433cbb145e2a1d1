// The small programs the harness runs beside a demo (swaymsg, grim, wtype):
// run to their end with their standard output kept, or started in the
// background. Each gets the harness's environment with some variables set
// or removed.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Variables to set, or (no value) to remove, on top of the harness's own.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct HelperResult {
    bool ran = false;  // it could be started and ended by itself before the deadline
    int status = -1;   // its exit status, when it exited
    std::string output;
};

// Runs `argv` (its first word looked up in PATH) to its end, for at most
// `timeoutMs`, after which it is killed; standard error is discarded.
HelperResult runHelper(const std::vector<std::string>& argv, const EnvironmentChanges& env, int timeoutMs);

// Starts `argv` in the background, its output discarded; it dies with the
// harness should the harness die first. Returns its pid, or -1.
pid_t startHelper(const std::vector<std::string>& argv, const EnvironmentChanges& env);

// Ends a helper started in the background and waits for it.
void stopHelper(pid_t pid);

// Whether `name` is an executable in one of PATH's directories.
bool onPath(const std::string& name);
