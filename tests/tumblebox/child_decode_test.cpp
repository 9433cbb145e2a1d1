// Decoding in a child process, with children that stand in for a decoder
// gone wrong: whatever the child does (crash, hang, overrun its memory, or
// answer with too much, too little or a lie), the program gets a failed
// load, is not signalled, and is left with no child behind.
#include "child_decode.h"

#include "bgr_image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr unsigned kWidth = 3, kHeight = 2;  // rows of 9 bytes padded to 12
constexpr unsigned long long kMostPixels = 1000;
// Short, so that the hanging children cost a second each.
constexpr ChildLimits kLimits = {1, 64ull << 20, kMostPixels};

std::vector<unsigned char> pictureRows() {
    std::vector<unsigned char> rows(BgrImage::rowBytes(kWidth) * kHeight);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i * 7 + 1);
    return rows;
}

bool sendSize(int answer, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t size[2] = {width, height};
    return writeToParent(answer, size, sizeof size);
}

// The whole answer for the picture above.
bool sendPicture(int answer) {
    const std::vector<unsigned char> rows = pictureRows();
    return sendSize(answer, kWidth, kHeight) && writeToParent(answer, rows.data(), rows.size());
}

[[noreturn]] void hang() {
    for (;;) pause();
}

// True when the test process has no child left unreaped.
bool noChildLeft() { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(ChildDecode, WholeAnswerIsThePicture) {
    const std::unique_ptr<DecodedImage> picture = decodeInChild([](int answer) { return sendPicture(answer) ? 0 : 1; }, kLimits);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), kWidth);
    EXPECT_EQ(picture->height(), kHeight);
    ASSERT_NE(picture->pixels(), nullptr);
    const std::vector<unsigned char> want = pictureRows();
    EXPECT_EQ(std::vector<unsigned char>(picture->pixels(), picture->pixels() + want.size()), want);
    EXPECT_TRUE(noChildLeft());
}

// Too many pixels, or none: the size alone, so that the loader refuses it
// as it refuses any such picture, and nothing is allocated for its rows.
TEST(ChildDecode, SizeWithoutRowsIsAPictureWithoutPixels) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
    };
    const Case cases[] = {{"over the pixel limit", 65535, 65535}, {"empty", 0, 0}, {"no height", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<DecodedImage> picture =
            decodeInChild([&](int answer) { return sendSize(answer, c.width, c.height) ? 0 : 1; }, kLimits);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), c.width);
        EXPECT_EQ(picture->height(), c.height);
        EXPECT_EQ(picture->pixels(), nullptr);
        EXPECT_TRUE(noChildLeft());
    }
}

TEST(ChildDecode, ChildGoneWrongIsAFailedLoad) {
    struct Case {
        const char* what;
        ChildDecoder child;
    };
    const Case cases[] = {
        {"crashes before it answers", [](int) { return raise(SIGSEGV); }},
        {"aborts in its rows",
         [](int answer) {
             const std::vector<unsigned char> rows = pictureRows();
             sendSize(answer, kWidth, kHeight);
             writeToParent(answer, rows.data(), rows.size() / 2);
             std::abort();
             return 0;
         }},
        {"hangs before it answers", [](int) { hang(); return 0; }},
        {"spins before it answers", [](int) { for (volatile unsigned long i = 0;; i = i + 1) {} return 0; }},
        {"hangs after a whole answer", [](int answer) { sendPicture(answer); hang(); return 0; }},
        {"answers with more than its rows",
         [](int answer) { return sendPicture(answer) && writeToParent(answer, "x", 1) ? 0 : 1; }},
        {"answers with fewer rows and ends well",
         [](int answer) {
             const std::vector<unsigned char> rows = pictureRows();
             return sendSize(answer, kWidth, kHeight) && writeToParent(answer, rows.data(), rows.size() - 1) ? 0 : 1;
         }},
        {"answers with half a size", [](int answer) { return writeToParent(answer, "\3\0\0", 3) ? 0 : 1; }},
        {"answers with nothing and ends well", [](int) { return 0; }},
        {"answers whole and ends with a failure", [](int answer) { sendPicture(answer); return 1; }},
        {"answers over the limit with rows after it",
         [](int answer) {
             const std::vector<unsigned char> rows = pictureRows();
             return sendSize(answer, 100, 100) && writeToParent(answer, rows.data(), rows.size()) ? 0 : 1;
         }},
        // Without the memory limit it would answer whole and be drawn.
        {"needs more memory than it may have",
         [](int answer) {
             // A new mapping, as a large allocation gets: malloc could take
             // it from heap the test process freed before the fork, which
             // the limit already counts.
             constexpr std::size_t kTooMuch = std::size_t{512} << 20;
             void* block = mmap(nullptr, kTooMuch, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             if (block == MAP_FAILED) std::abort();
             std::memset(block, 1, kTooMuch);
             return sendPicture(answer) ? 0 : 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeInChild(c.child, kLimits), nullptr);
        EXPECT_TRUE(noChildLeft()) << "a child left behind";
    }
}
// The child shares the program's descriptors (its X connection) and would
// run its signal handlers (SDL's parachute, which shuts SDL down on
// SIGSEGV): neither may be there once the decoder runs.
char handlerMark[64];  // the file the handler below makes, to show it ran
void programsHandler(int) {
    close(open(handlerMark, O_WRONLY | O_CREAT, 0600));
    _exit(0);
}

TEST(ChildDecode, ChildHoldsNoDescriptorAndRunsNoHandlerOfTheProgram) {
    std::snprintf(handlerMark, sizeof handlerMark, "/tmp/child-decode-handler-%d", static_cast<int>(getpid()));
    unlink(handlerMark);
    int program[2];
    ASSERT_EQ(pipe2(program, O_NONBLOCK), 0);
    struct sigaction handler {}, previous {};
    handler.sa_handler = programsHandler;
    ASSERT_EQ(sigaction(SIGSEGV, &handler, &previous), 0);

    EXPECT_EQ(decodeInChild([](int) { return raise(SIGSEGV); }, kLimits), nullptr);
    EXPECT_EQ(decodeInChild([&](int) { return write(program[1], "d", 1) == 1 ? 0 : 1; }, kLimits), nullptr);

    sigaction(SIGSEGV, &previous, nullptr);
    EXPECT_NE(access(handlerMark, F_OK), 0) << "the program's handler ran in the child";
    unlink(handlerMark);
    char got = 0;
    EXPECT_EQ(read(program[0], &got, 1), -1) << "the child wrote to the program's descriptor";
    close(program[0]);
    close(program[1]);
    EXPECT_TRUE(noChildLeft());
}
}  // namespace
