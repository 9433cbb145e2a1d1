// The texture file's bytes: stat'ed first, opened without blocking (as the
// platform opens a file, platform.h), stat'ed again through the open file in
// case it was swapped meanwhile, then read.
#include "texture_file.h"

#include "platform.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor when it goes.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(openFileToRead(path.c_str())) {}
    ~OpenFile() {
        if (fd_ >= 0) close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

TextureFileState stateOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return TextureFileState::kNotRegular;
    if (static_cast<unsigned long long>(status.st_size) > kLargestTextureFileBytes) return TextureFileState::kTooLarge;
    return TextureFileState::kRead;
}

// Reads the `expectedBytes` that fstat gave into a buffer of exactly that
// size, so that the file is held once and never copied. A file that shrank
// meanwhile is what was read of it; one that grew is being written, and is
// not read at all (absent) rather than held twice while its buffer grows.
// A read error leaves it absent too.
TextureFileState readAll(int fd, std::size_t expectedBytes, FileBytes& bytes) {
    bytes.resize(expectedBytes);
    std::size_t filled = 0;
    for (;;) {
        unsigned char probe = 0;  // past the expected end: one byte shows the file grew
        unsigned char* into = filled < expectedBytes ? bytes.data() + filled : &probe;
        const std::size_t wanted = filled < expectedBytes ? expectedBytes - filled : 1;
        const ssize_t got = read(fd, into, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return TextureFileState::kAbsent;
        if (got == 0) break;
        if (into == &probe) return TextureFileState::kAbsent;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);  // never grows here, so nothing is copied
    return TextureFileState::kRead;
}
}  // namespace

TextureFile readTextureFile(const std::string& path) {
    TextureFile file;
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0) return file;  // absent
    file.state = stateOf(status);
    if (file.state != TextureFileState::kRead) return file;

    const OpenFile opened(path);
    if (opened.fd() < 0 || fstat(opened.fd(), &status) != 0) {
        file.state = TextureFileState::kAbsent;
        return file;
    }
    file.state = stateOf(status);
    if (file.state != TextureFileState::kRead) return file;
    file.state = readAll(opened.fd(), static_cast<std::size_t>(status.st_size), file.bytes);
    if (file.state != TextureFileState::kRead) file.bytes = FileBytes();
    return file;
}
