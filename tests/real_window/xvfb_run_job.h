// xvfb-run running a demo, started in a process group of its own as a
// shell starts a foreground job, so that SIGINT to the group is Ctrl-C in
// its terminal.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbRunJob {
public:
    // Runs `xvfb-run -a` with a command that writes the display xvfb-run chose
    // and its authority file to `displayFile`, a line each, and then starts `program` in `workDir`, with this run's
    // program libraries and preloads. Both commands write to `outputFile`. xvfb-run makes its directory for the
    // authority file in `tempDir` (as TMPDIR): interrupted, it leaves that directory behind, and it goes with
    // `tempDir` rather than stay in /tmp.
    XvfbRunJob(const std::string& program, const std::string& workDir, const std::string& displayFile,
               const std::string& outputFile, const std::string& tempDir);
    // Kills whatever of the group is left.
    ~XvfbRunJob();
    XvfbRunJob(const XvfbRunJob&) = delete;
    XvfbRunJob& operator=(const XvfbRunJob&) = delete;

    bool started() const { return group_ > 0; }
    // SIGINT to every process of the group.
    void interrupt();
    // True once xvfb-run and every process of its group have ended.
    bool waitForAllToEnd(int timeoutMs);

private:
    void reap(bool block);

    pid_t group_ = -1;
    bool reaped_ = false;
};

// True once a demo's window shows on `display`, reached with the X authority
// file `authority`, within `timeoutMs`. The
// connection it looks through is closed again before it returns, so that the
// server may go without taking this process with it.
bool programWindowShows(const std::string& display, const std::string& authority, int timeoutMs);
