// Signatures and file-name extensions of the image formats our decoder
// knows. TGA has no signature; its header is checked field by field, last,
// as FreeImage does.
#include "image_formats.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <sstream>

namespace {
using Signature = bool (*)(const FileBytes&);

// One row of the table below. The content lookup calls the signature and the name lookup searches
// the words, and each stops at the first row that matches, so the order of the rows decides
// between formats that could both match.
struct KnownFormat {
    ImageFormat format;
    const char* names;  // the extensions and the format's own name, space-separated
    Signature signature;  // null for formats known by name only
};

// The size test comes first, so memcmp never reads past the content; a file too short for the text
// simply does not match. The length is explicit because several signatures contain zero bytes, at
// which a string comparison would stop.
bool startsWith(const FileBytes& bytes, std::size_t offset, const char* text, std::size_t length) {
    return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, text, length) == 0;
}

// Takes the length from the literal's array type: "GIF87a" is an array of 7, so 6 bytes are
// compared.
template <std::size_t N>
bool startsWith(const FileBytes& bytes, const char (&text)[N], std::size_t offset = 0) {
    return startsWith(bytes, offset, text, N - 1);  // without the terminating zero
}

bool png(const FileBytes& b) { return startsWith(b, "\x89PNG\r\n\x1a\n"); }
bool jpeg(const FileBytes& b) { return startsWith(b, "\xFF\xD8"); }
bool gif(const FileBytes& b) { return startsWith(b, "GIF87a") || startsWith(b, "GIF89a"); }
// Windows and OS/2 bitmaps and the OS/2 icon, pointer and array kinds.
bool bmp(const FileBytes& b) {
    for (const char* kind : {"BM", "BA", "CI", "CP", "IC", "PT"}) {
        if (startsWith(b, 0, kind, 2)) return true;
    }
    return false;
}
bool ico(const FileBytes& b) { return startsWith(b, 0, "\0\0\1\0", 4); }
bool jng(const FileBytes& b) { return startsWith(b, "\x8BJNG\r\n\x1a\n"); }
bool mng(const FileBytes& b) { return startsWith(b, "\x8AMNG\r\n\x1a\n"); }
bool iff(const FileBytes& b) { return startsWith(b, "FORM"); }
// PBM, PGM and PPM, plain (P1 to P3) and raw (P4 to P6), and PAM (P7).
bool pnm(const FileBytes& b) {
    // The elements are unsigned char, so isspace gets a value in the range it accepts even for
    // bytes above 127. "P6" and a newline match; "P8" or "P6x" does not.
    return b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7' && std::isspace(b[2]);
}
bool pfm(const FileBytes& b) { return b.size() >= 3 && b[0] == 'P' && (b[1] == 'F' || b[1] == 'f') && std::isspace(b[2]); }
bool pcx(const FileBytes& b) {
    constexpr unsigned char kManufacturer = 0x0A, kLatestVersion = 5, kRunLength = 1;
    return b.size() >= 3 && b[0] == kManufacturer && b[1] <= kLatestVersion && b[2] <= kRunLength;
}
bool ras(const FileBytes& b) { return startsWith(b, "\x59\xA6\x6A\x95"); }
bool tiff(const FileBytes& b) {
    // Little-endian (II) and big-endian (MM) files, each with the number 42 ('*') of classic TIFF
    // or 43 ('+') of BigTIFF, stored in the file's own byte order.
    return startsWith(b, 0, "II*\0", 4) || startsWith(b, 0, "MM\0*", 4) || startsWith(b, 0, "II+\0", 4) ||
           startsWith(b, 0, "MM\0+", 4);
}
bool psd(const FileBytes& b) { return startsWith(b, "8BPS"); }
bool xbm(const FileBytes& b) { return startsWith(b, "#define "); }
bool xpm(const FileBytes& b) { return startsWith(b, "/* XPM */"); }
bool dds(const FileBytes& b) { return startsWith(b, "DDS "); }
bool hdr(const FileBytes& b) { return startsWith(b, "#?RADIANCE") || startsWith(b, "#?RGBE"); }
bool sgi(const FileBytes& b) { return startsWith(b, "\x01\xDA"); }
bool exr(const FileBytes& b) { return startsWith(b, "\x76\x2F\x31\x01"); }
bool j2k(const FileBytes& b) { return startsWith(b, "\xFF\x4F\xFF\x51"); }
bool jp2(const FileBytes& b) { return startsWith(b, 0, "\0\0\0\x0CjP  \r\n\x87\n", 12); }
// RIFF also opens WAV and AVI files, so the kind at byte 8 must match too; the four bytes between
// hold a size and are skipped.
bool webp(const FileBytes& b) { return startsWith(b, "RIFF") && startsWith(b, "WEBP", 8); }
bool jxr(const FileBytes& b) { return startsWith(b, "II\xBC"); }

// TGA 2.0 ends with this footer; older files have only their header.
bool tgaFooter(const FileBytes& b) {
    constexpr char kFooter[] = "TRUEVISION-XFILE.";
    constexpr std::size_t kLength = sizeof kFooter;  // with its terminating zero
    // The footer must be the very last 18 bytes. Testing the size first keeps the subtraction from
    // pointing before the data.
    return b.size() >= kLength && std::memcmp(b.data() + b.size() - kLength, kFooter, kLength) == 0;
}

// Low byte first: 00 02 gives 512. The caller must make sure that at + 1 lies within the content.
unsigned le16(const FileBytes& b, std::size_t at) { return unsigned(b[at]) | unsigned(b[at + 1]) << 8; }

// A header whose colour map, size, image type and depth all make sense.
bool tgaHeader(const FileBytes& b) {
    constexpr std::size_t kHeaderBytes = 18;
    // Covers every fixed index read below, the highest being b[16].
    if (b.size() < kHeaderBytes) return false;
    const unsigned colourMapType = b[1], imageType = b[2];
    const unsigned mapFirst = le16(b, 3), mapLength = le16(b, 5), mapEntryBits = b[7];
    const unsigned width = le16(b, 12), height = le16(b, 14), depth = b[16];
    if (colourMapType > 1) return false;
    // The map's fields count only when the header declares a map. First entry 0, length 256 and 24
    // bits pass; a length of 0 fails, since no first entry is below it.
    if (colourMapType == 1 && (mapFirst >= mapLength || mapEntryBits == 0 || mapEntryBits > 32)) return false;
    if (width == 0 || height == 0) return false;
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 ||
                           imageType == 11;  // colour-mapped, true-colour, grey; each plain or run-length
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return knownType && knownDepth;
}
// Either test is enough: a file with the footer counts as TGA even if its header fails the field
// checks.
bool tga(const FileBytes& b) { return tgaFooter(b) || tgaHeader(b); }

// Numbers from here up lie outside the decoder's reader table, so canRead refuses them: ico is 5,
// the raw group 31.
constexpr ImageFormat kFirstUnread = kFormatsRead;

// In the order the signatures are tried; TGA, the weakest, last.
const KnownFormat kKnownFormats[] = {
    {kPngFormat, "png", png},
    {kJpegFormat, "jpg jif jpeg jpe", jpeg},
    {kGifFormat, "gif", gif},
    {kBmpFormat, "bmp", bmp},
    {kFirstUnread + 0, "ico", ico},
    {kFirstUnread + 1, "jng", jng},
    {kFirstUnread + 2, "mng", mng},
    {kFirstUnread + 3, "iff lbm", iff},
    {kFirstUnread + 4, "pbm pgm ppm pnm pam pbmraw pgmraw ppmraw", pnm},
    {kFirstUnread + 5, "pfm", pfm},
    {kFirstUnread + 6, "pcx", pcx},
    {kFirstUnread + 7, "ras", ras},
    {kFirstUnread + 8, "tif tiff", tiff},
    {kFirstUnread + 9, "psd psb", psd},
    {kFirstUnread + 10, "xbm", xbm},
    {kFirstUnread + 11, "xpm", xpm},
    {kFirstUnread + 12, "dds", dds},
    {kFirstUnread + 13, "hdr", hdr},
    {kFirstUnread + 14, "sgi rgb rgba bw", sgi},
    {kFirstUnread + 15, "exr", exr},
    {kFirstUnread + 16, "j2k j2c", j2k},
    {kFirstUnread + 17, "jp2", jp2},
    {kFirstUnread + 18, "webp", webp},
    {kFirstUnread + 19, "jxr wdp hdp jpeg-xr", jxr},
    {kTgaFormat, "tga targa", tga},
    // Known by name only.
    {kFirstUnread + 20, "koa koala", nullptr},
    {kFirstUnread + 21, "pcd", nullptr},
    {kFirstUnread + 22, "wap wbmp wbm", nullptr},
    {kFirstUnread + 23, "cut", nullptr},
    {kFirstUnread + 24, "g3", nullptr},
    {kFirstUnread + 25, "pct pict pic", nullptr},
    {kFirstUnread + 26,
     "raw 3fr arw bay bmq cap cine cr2 crw cs1 dc2 dcr drf dsc dng erf fff ia iiq k25 kc2 kdc mdc mef mos mrw nef "
     "nrw orf pef ptx pxn qtk raf rdc rw2 rwl rwz sr2 srf srw sti x3f",
     nullptr},
};

// Without the cast to unsigned char, a negative char, as in a non-ASCII file name, would be
// undefined behaviour in tolower.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Compares whole words, so "jp" does not match "jpg".
bool names(const KnownFormat& known, const std::string& extension) {
    std::istringstream words(known.names);
    std::string word;
    while (words >> word) {
        if (word == extension) return true;
    }
    return false;
}
}  // namespace

ImageFormat formatOfContent(const FileBytes& bytes) {
    for (const KnownFormat& known : kKnownFormats) {
        // Rows known by name only have no function to call, hence the null test. Empty content
        // matches no row, as each signature needs at least one byte.
        if (known.signature != nullptr && known.signature(bytes)) return known.format;
    }
    return kUnknownImageFormat;
}

ImageFormat formatOfName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // "a/b.PNG" gives "png", and a bare "targa" is looked up whole. The dot is sought in the whole
    // path, so "dir.v2/pic" gives "v2/pic", which no row names.
    const std::string extension = lowerCase(dot == std::string::npos ? path : path.substr(dot + 1));
    // Reached by an empty path or one that ends in a dot.
    if (extension.empty()) return kUnknownImageFormat;
    for (const KnownFormat& known : kKnownFormats) {
        if (names(known, extension)) return known.format;
    }
    return kUnknownImageFormat;
}
