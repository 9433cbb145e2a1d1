// The child is forked, not started afresh: the decoder it runs is already
// linked in and its bytes are already in memory. The program has other
// threads by now (SDL's, the GL driver's), so the child relies only on what
// glibc keeps usable across fork (malloc and its own locks are reset in the
// child), touches nothing those threads own, and never returns into the
// program: it ends with _exit, so no exit handler (SDL_Quit) runs there.
// Before the decoder runs, the program's signal handlers are reset and every
// descriptor but the answer's is closed, so that not even a crash there can
// reach the program's X connection.
#include "child_decode.h"

#include "bgr_image.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {
// The child's exit status when it could not set its own limits.
constexpr int kExitNoLimits = 125;

// A picture the child measured but sent no rows of: too large, or empty.
class SizeOnly : public DecodedImage {
public:
    SizeOnly(unsigned width, unsigned height) : width_(width), height_(height) {}
    unsigned width() const override { return width_; }
    unsigned height() const override { return height_; }
    const unsigned char* pixels() const override { return nullptr; }

private:
    unsigned width_;
    unsigned height_;
};

// The program's address space now, in bytes: the child starts with as much.
unsigned long long addressSpaceBytes() {
    unsigned long long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
    std::fclose(statm);
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

bool limit(int resource, unsigned long long value) {
    const rlimit bound{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    return setrlimit(resource, &bound) == 0;
}

// The child's standard streams on /dev/null: what a library or the C
// library prints as it fails there (a heap found corrupted) is not the
// program's to show. False when that cannot be done.
bool silenced() {
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) return false;
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (dup2(nothing, stream) < 0) return false;
    }
    close(nothing);
    return true;
}

// Every signal back to its default action, and none blocked: a handler of
// the program's (SDL's parachute shuts SDL down on SIGSEGV, and with it
// the X connection the child shares) must not run in the child, which is
// to die of its own faults.
void defaultSignals() {
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);  // SIGKILL and SIGSTOP refuse, harmlessly
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Closes every descriptor the child inherited but its answer's, the X
// connection's among them; returns the answer's, moved above the standard
// streams. -1 when that cannot be done.
int onlyTheAnswerOpen(int answer) {
    constexpr int kFirstAfterStreams = STDERR_FILENO + 1;
    const int kept = fcntl(answer, F_DUPFD_CLOEXEC, kFirstAfterStreams);
    if (kept < 0) return -1;
    const bool belowClosed = kept == kFirstAfterStreams || syscall(SYS_close_range, kFirstAfterStreams, kept - 1, 0) == 0;
    if (belowClosed && syscall(SYS_close_range, kept + 1, ~0u, 0) == 0) return kept;
    // Kernels before 5.9 have no close_range: one by one, up to the limit.
    const long most = sysconf(_SC_OPEN_MAX);
    if (most <= 0) return -1;
    for (int fd = kFirstAfterStreams; fd < most; ++fd) {
        if (fd != kept) close(fd);
    }
    return kept;
}

// Runs in the child; never returns.
[[noreturn]] void runChild(const ChildDecoder& decoder, const ChildLimits& limits, unsigned long long inherited,
                           pid_t parent, int answer) {
    defaultSignals();
    // Ends with the program, should the program end first.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(kExitNoLimits);
    answer = onlyTheAnswerOpen(answer);
    if (answer < 0) _exit(kExitNoLimits);
    const bool limited = limit(RLIMIT_AS, inherited + limits.memoryBytes) && limit(RLIMIT_CPU, limits.seconds) &&
                         limit(RLIMIT_CORE, 0);
    if (!limited || !silenced()) _exit(kExitNoLimits);
    _exit(decoder(answer));
}

using Clock = std::timespec;

Clock deadlineIn(unsigned seconds) {
    Clock now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    now.tv_sec += static_cast<std::time_t>(seconds);
    return now;
}

// Milliseconds left before `deadline`, at least 0.
int millisecondsLeft(const Clock& deadline) {
    Clock now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left = (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000 +
                           (static_cast<long long>(deadline.tv_nsec) - now.tv_nsec) / 1000000;
    return left < 0 ? 0 : static_cast<int>(left);
}

// The child's answer as it arrives, each read bounded by the deadline.
class Answer {
public:
    Answer(int fd, const Clock& deadline) : fd_(fd), deadline_(deadline) {}

    // Exactly `length` bytes; false on the end of the answer, an error or
    // the deadline.
    bool read(void* into, std::size_t length) {
        auto* at = static_cast<unsigned char*>(into);
        while (length > 0) {
            const ssize_t got = next(at, length);
            if (got <= 0) return false;
            at += got;
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

    // True when the answer ends here, with nothing more.
    bool ended() {
        unsigned char extra = 0;
        return next(&extra, 1) == 0;
    }

private:
    // Bytes read, 0 at the end of the answer, -1 on an error or the deadline.
    ssize_t next(unsigned char* into, std::size_t length) {
        for (;;) {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = poll(&ready, 1, millisecondsLeft(deadline_));
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) return -1;
            const ssize_t got = ::read(fd_, into, length);
            if (got < 0 && errno == EINTR) continue;
            return got;
        }
    }

    int fd_;
    Clock deadline_;
};

// The picture the answer holds, or null.
std::unique_ptr<DecodedImage> readPicture(Answer& answer, unsigned long long mostPixels) {
    std::uint32_t size[2] = {};
    if (!answer.read(size, sizeof size)) return nullptr;
    const unsigned width = size[0], height = size[1];
    if (width == 0 || height == 0 || static_cast<unsigned long long>(width) * height > mostPixels) {
        return answer.ended() ? std::make_unique<SizeOnly>(width, height) : nullptr;
    }
    std::unique_ptr<BgrImage> picture = BgrImage::allocate(width, height);
    if (picture == nullptr) return nullptr;
    if (!answer.read(picture->row(0), BgrImage::rowBytes(width) * height) || !answer.ended()) return nullptr;
    return picture;
}

// True when the child ended by itself with status 0, by `deadline`. One
// whose answer went wrong, or that is still there at the deadline, is
// killed and reaped.
bool endedWell(pid_t child, bool answered, const Clock& deadline) {
    constexpr long kPollNanoseconds = 1000000;
    int status = 0;
    pid_t reaped = 0;
    while (answered && (reaped = waitpid(child, &status, WNOHANG)) == 0 && millisecondsLeft(deadline) > 0) {
        const Clock pause{0, kPollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    if (reaped == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}
}  // namespace

bool writeToParent(int fd, const void* bytes, std::size_t length) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (length > 0) {
        const ssize_t written = write(fd, at, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

std::unique_ptr<DecodedImage> decodeInChild(const ChildDecoder& decoder, const ChildLimits& limits) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    const unsigned long long inherited = addressSpaceBytes();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        runChild(decoder, limits, inherited, parent, ends[1]);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return nullptr;
    }
    const Clock deadline = deadlineIn(limits.seconds);
    Answer answer(ends[0], deadline);
    std::unique_ptr<DecodedImage> picture = readPicture(answer, limits.mostPixels);
    close(ends[0]);
    if (!endedWell(child, picture != nullptr, deadline)) return nullptr;
    return picture;
}
