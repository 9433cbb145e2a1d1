// Our image decoder and FreeImage's own plugins over the image test suites
// Debian ships, each file decoded by each in a process of its own, so that
// a crash or a hang is seen and told, never taken for the test's own end.
//
//   texture_corpus decode ours|freeimage FILE [ROWS]
//       the status the loader would end with, the size and a digest of the
//       rows; ROWS, if named, gets the rows themselves (BGR, bottom first).
//   texture_corpus compare TABLE NAME=DIR...
//       every image file under each DIR, named NAME/its/path. What it must
//       show is that our readers are right, whatever Debian's libraries do
//       on the day, so it fails only on what ours does: a signal or
//       time-out of ours, a difference of status, size or bytes that is
//       neither of a kind it recognises (a format ours does not read, a
//       FreeImage that died) nor listed in TABLE, and a listed file on
//       which ours no longer ends as listed. What FreeImage does otherwise
//       is told, never failed. Prints the counts. Ends with 77, skipped,
//       when no DIR is there.
#include "image_decoder.h"
#include "texture_file.h"
#include "texture_loader.h"

#ifdef DEMOS_HAVE_FREEIMAGE
#include "plain_freeimage_decoder.h"
#endif

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr int kExitSkipped = 77;  // CTest's SKIP_RETURN_CODE
constexpr unsigned kSecondsPerDecode = 30;
// A decoding process may hold this much: the pixel limit's 8192² 24-bit
// picture twice over and the file, and room for FreeImage's ways (a load
// past it fails, as it would on a smaller machine).
constexpr rlim_t kDecodeAddressSpaceBytes = rlim_t{3} << 30;
constexpr const char* kImageExtensions[] = {".png", ".jpg", ".jpeg", ".gif", ".bmp", ".tga", ".ico", ".tif",
                                            ".tiff", ".xpm", ".xbm", ".ppm", ".pgm", ".pbm", ".pnm", ".qtif",
                                            ".icns", ".ani", ".webp", ".jxl", ".pcx", ".psd"};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
#else
constexpr bool kUnderAsan = false;
#endif

const ImageDecoder* decoderNamed(const std::string& name) {
    if (name == "ours") return &libraryDecoder();
#ifdef DEMOS_HAVE_FREEIMAGE
    if (name == "freeimage") return &plainFreeImageDecoder();
#endif
    return nullptr;
}

// What one decoder made of one file.
struct Outcome {
    std::string status;  // the loader's status, "signal N", "time-out" or "exit N"
    std::string picture; // "WxH digest" when decoded, else empty

    bool operator==(const Outcome& other) const { return status == other.status && picture == other.picture; }
};

std::uint64_t fnv1a(std::uint64_t hash, const unsigned char* bytes, std::size_t count) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * kPrime;
    return hash;
}

// The rows without their padding, bottom first.
std::vector<unsigned char> unpaddedRows(const DecodedImage& image) {
    constexpr std::size_t kRowAlignment = 4;
    const std::size_t used = std::size_t{image.width()} * 3;
    const std::size_t stride = (used + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    std::vector<unsigned char> rows;
    rows.reserve(used * image.height());
    for (std::size_t y = 0; y < image.height(); ++y) {
        const unsigned char* row = image.pixels() + y * stride;
        rows.insert(rows.end(), row, row + used);
    }
    return rows;
}

// The loader's steps on the file, its status and, when decoded, the picture.
std::string decodeLine(const ImageDecoder& decoder, const std::string& path, const char* rowsPath) {
    TextureFile file = readTextureFile(path);
    if (file.state == TextureFileState::kNotRegular) return std::to_string(kExitTextureUnreadable);
    if (file.state == TextureFileState::kTooLarge) return std::to_string(kExitTextureNoPixels);
    std::unique_ptr<DecodedImage> image;
    const int status = decodeTexture(file.bytes, path, decoder, image);
    if (status != kTextureDecoded) return std::to_string(status);
    const std::vector<unsigned char> rows = unpaddedRows(*image);
    if (rowsPath != nullptr) std::ofstream(rowsPath, std::ios::binary).write(reinterpret_cast<const char*>(rows.data()),
                                                                              static_cast<std::streamsize>(rows.size()));
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(fnv1a(0xcbf29ce484222325ull, rows.data(), rows.size())));
    return "0 " + std::to_string(image->width()) + "x" + std::to_string(image->height()) + " " + digest;
}

// Decodes in a child process, which tells its line through a pipe.
// FreeImage's plugins and the libraries under them print their complaints;
// ours prints nothing, so what it might print (a sanitizer's report) stays.
Outcome decodeApart(const ImageDecoder& decoder, const std::string& path, bool quiet) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {"exit pipe", ""};
    std::cout.flush();
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (quiet && std::freopen("/dev/null", "w", stderr) == nullptr) _exit(1);
        alarm(kSecondsPerDecode);
        if (!kUnderAsan) {
            const rlimit limit{kDecodeAddressSpaceBytes, kDecodeAddressSpaceBytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        const std::string line = decodeLine(decoder, path, nullptr);
        const ssize_t written = write(pipeEnds[1], line.data(), line.size());
        _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string line;
    char buffer[256];
    ssize_t got = 0;
    while (child > 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
        if (got > 0) line.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR) break;
    }
    close(pipeEnds[0]);
    int wait = 0;
    if (child < 0 || waitpid(child, &wait, 0) != child) return {"exit fork", ""};
    if (WIFSIGNALED(wait)) {
        return {WTERMSIG(wait) == SIGALRM ? "time-out" : "signal " + std::to_string(WTERMSIG(wait)), ""};
    }
    if (WEXITSTATUS(wait) != 0 || line.empty()) return {"exit " + std::to_string(WEXITSTATUS(wait)), ""};
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return {line, ""};
    return {line.substr(0, space), line.substr(space + 1)};
}

bool isImageName(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(std::begin(kImageExtensions), std::end(kImageExtensions), extension) != std::end(kImageExtensions);
}

struct Corpus {
    std::string name;
    fs::path root;
};

// Every image file of the corpora that are there, by its listed name.
std::map<std::string, fs::path> imageFiles(const std::vector<Corpus>& corpora) {
    std::map<std::string, fs::path> files;
    for (const Corpus& corpus : corpora) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus.root)) {
            if (!entry.is_regular_file() || !isImageName(entry.path())) continue;
            files[corpus.name + "/" + fs::relative(entry.path(), corpus.root).generic_string()] = entry.path();
        }
    }
    return files;
}

// A listed difference: what ours and FreeImage each end with. FreeImage
// ends differently from run to run on some damaged files (it reads memory
// it never wrote), so a cell may give alternatives: "2 or 3". Only ours
// decides the verdict; FreeImage's cell says what was seen of it.
struct Listed {
    std::set<std::string> ours;
    std::set<std::string> freeImage;
};

std::set<std::string> alternatives(const std::string& cell) {
    std::set<std::string> all;
    std::size_t from = 0;
    for (;;) {
        const std::size_t separator = cell.find(" or ", from);
        all.insert(cell.substr(from, separator == std::string::npos ? std::string::npos : separator - from));
        if (separator == std::string::npos) return all;
        from = separator + 4;
    }
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The table's rows: "| `name` | ours | FreeImage | why |". Fails on a
// name listed twice.
bool readTable(const std::string& path, std::map<std::string, Listed>& table) {
    std::ifstream in(path);
    if (!in) {
        std::cout << "texture_corpus: cannot read the table " << path << "\n";
        return false;
    }
    bool ok = true;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) cells.push_back(trimmed(cell));
        if (cells.size() < 3 || cells[0].size() < 3) continue;
        const std::string name = cells[0].substr(1, cells[0].size() - 2);
        if (!table.emplace(name, Listed{alternatives(cells[1]), alternatives(cells[2])}).second) {
            std::cout << "listed twice: " << name << "\n";
            ok = false;
        }
    }
    return ok;
}

// Whether our loader stops at the format, before any reader of ours runs:
// no format known from the content or the name, or one ours does not read.
bool formatOursDoesNotRead(const fs::path& path) {
    const TextureFile file = readTextureFile(path.string());
    if (file.state != TextureFileState::kRead) return false;
    const ImageDecoder& ours = libraryDecoder();
    ImageFormat format = ours.formatFromContent(file.bytes);
    if (format == kUnknownImageFormat) format = ours.formatFromName(path.string());
    return format == kUnknownImageFormat || !ours.canRead(format);
}

bool isDecodingProcessEnd(const std::string& status) {
    return status == "time-out" || status.rfind("signal ", 0) == 0 || status.rfind("exit ", 0) == 0;
}

// What the comparison found, by kind.
struct Tally {
    unsigned files = 0;
    unsigned oursRead = 0;
    unsigned bothRead = 0;
    unsigned sameBytes = 0;
    unsigned differences = 0;
    unsigned notOurFormat = 0;    // differences in a format ours does not read
    unsigned freeImageDied = 0;   // differences where FreeImage's process died or hung
    unsigned listed = 0;          // the other differences, each listed
};

bool isOrderlyStatus(const std::string& status) { return status.size() == 1 && status[0] >= '0' && status[0] <= '3'; }

int decodeCommand(int argc, char** argv) {
    const ImageDecoder* decoder = argc >= 4 ? decoderNamed(argv[2]) : nullptr;
    if (decoder == nullptr) {
        std::cerr << "usage: texture_corpus decode ours|freeimage FILE [ROWS]\n";
        return 64;
    }
    std::cout << decodeLine(*decoder, argv[3], argc >= 5 ? argv[4] : nullptr) << "\n";
    return 0;
}

// One file whose two outcomes differ: recognised, listed or failed.
bool judgeDifference(const std::string& name, const fs::path& path, const Outcome& ours, const Outcome& theirs,
                     const std::map<std::string, Listed>& table, Tally& tally) {
    ++tally.differences;
    if (formatOursDoesNotRead(path)) {
        ++tally.notOurFormat;
        return true;
    }
    if (isDecodingProcessEnd(theirs.status)) {
        ++tally.freeImageDied;
        return true;
    }
    const auto listed = table.find(name);
    if (listed == table.end()) {
        std::cout << "FAIL not listed: | `" << name << "` | " << ours.status << " | " << theirs.status << " | |"
                  << (ours.status == theirs.status ? "  (other pixels)" : "") << "\n";
        return false;
    }
    ++tally.listed;
    if (listed->second.ours.count(ours.status) == 0) {
        std::cout << "FAIL ours ends with " << ours.status << " on " << name << ", not as listed\n";
        return false;
    }
    if (listed->second.freeImage.count(theirs.status) == 0) {
        std::cout << "texture_corpus: note: FreeImage ends with " << theirs.status << " on " << name
                  << ", not as listed; ours is as listed\n";
    }
    return true;
}

int compareCommand(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: texture_corpus compare TABLE NAME=DIR...\n";
        return 64;
    }
    std::vector<Corpus> corpora;
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        const Corpus corpus{argument.substr(0, equals), argument.substr(equals + 1)};
        if (fs::is_directory(corpus.root)) corpora.push_back(corpus);
        else std::cout << "texture_corpus: corpus " << corpus.name << " absent (" << corpus.root.string() << ")\n";
    }
    if (corpora.empty()) {
        std::cout << "texture_corpus: skipped: no image corpus installed (tools/install-deps tests)\n";
        return kExitSkipped;
    }
    std::map<std::string, Listed> table;
    bool ok = readTable(argv[2], table);
    // Under AddressSanitizer FreeImage allocates through the sanitizer's
    // allocator, unlimited, which changes what its faults do (a heap it
    // corrupts no longer aborts): there ours is checked alone.
    const ImageDecoder* freeImage = kUnderAsan ? nullptr : decoderNamed("freeimage");
    if (freeImage == nullptr) {
        std::cout << "texture_corpus: " << (kUnderAsan ? "a sanitizer build" : "this build has no FreeImage")
                  << ": ours alone, checked for signals\n";
    }

    Tally tally;
    for (const auto& [name, path] : imageFiles(corpora)) {
        ++tally.files;
        const Outcome ours = decodeApart(libraryDecoder(), path.string(), false);
        if (ours.status == "0") ++tally.oursRead;
        if (!isOrderlyStatus(ours.status)) {
            std::cout << "FAIL ours: " << ours.status << " on " << name << "\n";
            ok = false;
        }
        if (freeImage == nullptr) continue;
        const Outcome theirs = decodeApart(*freeImage, path.string(), true);
        if (ours.status == "0" && theirs.status == "0") ++tally.bothRead;
        if (!(ours == theirs)) {
            ok = judgeDifference(name, path, ours, theirs, table, tally) && ok;
            continue;
        }
        if (ours.status == "0") ++tally.sameBytes;
        // A listed file on which the two now agree: fine while ours ends as listed.
        const auto listed = table.find(name);
        if (listed == table.end()) continue;
        if (listed->second.ours.count(ours.status) == 0) {
            std::cout << "FAIL ours ends with " << ours.status << " on " << name << ", not as listed\n";
            ok = false;
        } else if (listed->second.freeImage.count(theirs.status) == 0 ||
                   (listed->second.ours.size() == 1 && listed->second.freeImage.size() == 1)) {
            std::cout << "texture_corpus: note: FreeImage now agrees with ours on " << name << "\n";
        }
    }
    if (freeImage == nullptr) {
        std::cout << "texture_corpus: " << tally.files << " files, ours read " << tally.oursRead << ", no signal: "
                  << (ok ? "yes" : "no") << "\n";
    } else {
        std::cout << "texture_corpus: " << tally.files << " files, both read " << tally.bothRead << ", same bytes "
                  << tally.sameBytes << ", differences " << tally.differences << ": " << tally.notOurFormat
                  << " in formats ours does not read, " << tally.freeImageDied << " where FreeImage died, "
                  << tally.listed << " listed in " << argv[2] << "\n";
    }
    return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "decode") return decodeCommand(argc, argv);
    if (command == "compare") return compareCommand(argc, argv);
    std::cerr << "usage: texture_corpus decode|compare ...\n";
    return 64;
}
