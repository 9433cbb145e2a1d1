// Decoding in a child process, for a library whose faults on damaged files
// must not reach the program: the child decodes the bytes under a memory and
// a time limit and hands back the picture through a pipe; a crash, a hang, an
// overrun or an answer that does not add up there is a failed load here, no
// more. Neither SDL, X nor GL is touched in the child, which ends with _exit.
#pragma once

#include "image_decoder.h"

#include <functional>
#include <memory>

struct ChildLimits {
    unsigned seconds;                 // wall clock, and CPU time, for the whole answer
    unsigned long long memoryBytes;   // address space the child may add to what it inherits
    unsigned long long mostPixels;    // the largest picture whose rows are taken
};

// What the child runs. It writes to `answer` the picture's width and height,
// two 32-bit unsigned numbers in the machine's order, then, when the picture
// is neither empty nor over `mostPixels`, its rows in the upload layout,
// bottom row first; and it returns the child's exit status, 0 once its whole
// answer is written. It writes nothing when it cannot decode.
using ChildDecoder = std::function<int(int answer)>;

// Writes all `length` bytes to `fd`; false when it cannot.
bool writeToParent(int fd, const void* bytes, std::size_t length);

// The picture the child answers with; one that has a size but no pixels
// (null pixels) when it answers with an empty picture or one over the
// pixel limit; null when the child cannot be started, fails, overruns its
// limits or answers otherwise than above.
std::unique_ptr<DecodedImage> decodeInChild(const ChildDecoder& decoder, const ChildLimits& limits);
