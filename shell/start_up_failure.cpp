// A documented start-up line, written the same way on every platform: on
// the stream it is documented on, flushed before the program ends, and then
// handed to the platform, which may show it too (platform.h).
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform.h"

namespace {
// The formatted line, however long: a reason taken from a library or a path
// may be.
std::string formatLine(const char* format, std::va_list arguments) {
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0) return "";
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, arguments);
    line.resize(static_cast<std::size_t>(length));
    return line;
}

// The line as shown beside the stream: without its line ending.
std::string withoutLineEnding(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}
}  // namespace

void tellStartUpFailure(std::FILE* stream, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string line = formatLine(format, arguments);
    va_end(arguments);
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
    showStartUpFailure(withoutLineEnding(line).c_str());
}
