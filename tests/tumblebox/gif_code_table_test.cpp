// GIF codes at the very end of the LZW table: entry 4095, the last of 4096,
// made and used, as a code already in the table and as the one the table is
// about to hold; and the full table kept until a clear. Our reader must draw
// exactly the pixels those codes stand for, and where the build has
// FreeImage, FreeImage's own GIF plugin must draw the same bytes.
#include "texture_loader.h"

#include "image_decoder.h"
#include "image_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#ifdef DEMOS_HAVE_FREEIMAGE
#include "plain_freeimage_decoder.h"
#endif

namespace {
using namespace image_fixtures;
using ByteRows = std::vector<std::vector<unsigned char>>;

constexpr unsigned kLastCode = 4095;
constexpr unsigned kColours = 256;

// Every index its own colour (red tells them apart), so that a string drawn
// from the wrong entry, or shifted by a pixel, shows.
std::vector<Rgb> colourTable() {
    std::vector<Rgb> table;
    for (unsigned i = 0; i < kColours; ++i) {
        table.push_back({static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                         static_cast<unsigned char>(i * 97)});
    }
    return table;
}

// The index of the n-th literal: all the table's colours in turn.
unsigned literal(unsigned n) { return n % kColours; }

struct Stream {
    std::vector<unsigned> codes;
    std::vector<unsigned> indices;  // the pixels the codes stand for, in order
};

// `count` literals from the n-th on; each but the first after a clear adds
// a table entry.
void addLiterals(Stream& s, unsigned from, unsigned count) {
    for (unsigned n = from; n < from + count; ++n) {
        s.codes.push_back(literal(n));
        s.indices.push_back(literal(n));
    }
}

// A clear, then just enough literals (4095 - clear of them) for the last
// one to add entry 4095: the last two literals.
Stream tableFilledToTheEnd(unsigned minimumCodeSize) {
    const unsigned clear = 1u << minimumCodeSize;
    Stream s;
    s.codes.push_back(clear);
    addLiterals(s, 0, kLastCode - clear);
    return s;
}

// Entry 4095 of a table just filled: the last two literals' indices.
std::vector<unsigned> lastEntry(const Stream& filled) {
    return {filled.indices[filled.indices.size() - 2], filled.indices.back()};
}

// Codes whose GIF is one row of all the pixels they stand for.
struct Case {
    const char* what;
    unsigned minimumCodeSize;
    Stream stream;
};

Case lastCodeInTheTable() {
    Stream s = tableFilledToTheEnd(11);
    const std::vector<unsigned> entry = lastEntry(s);
    s.codes.push_back(kLastCode);
    s.indices.insert(s.indices.end(), entry.begin(), entry.end());
    return {"2047 literals, then code 4095, in the table by then: 2049 pixels", 11, s};
}

// Code 4095 read while it is the next entry to make (the string of the code
// before it and that string's first index, which is also the new entry).
Case lastCodeAsItIsMade() {
    Stream s;
    s.codes.push_back(1u << 11);
    addLiterals(s, 0, kLastCode - (1u << 11) - 1);
    const unsigned before = s.indices.back();
    s.codes.push_back(kLastCode);
    s.indices.insert(s.indices.end(), {before, before});
    return {"2046 literals, then code 4095, not yet in the table: 2048 pixels", 11, s};
}

// With all 4096 entries made the codes stay 12 bits and add nothing; a
// clear then starts the table afresh, its first new entry 2050.
Case fullTableUntilAClear() {
    Stream s = tableFilledToTheEnd(11);
    const std::vector<unsigned> entry = lastEntry(s);
    for (int twice = 0; twice < 2; ++twice) {
        s.codes.push_back(kLastCode);
        s.indices.insert(s.indices.end(), entry.begin(), entry.end());
    }
    const unsigned clear = 1u << 11;
    s.codes.push_back(clear);
    addLiterals(s, 7, 2);
    s.codes.push_back(clear + 2);
    s.indices.insert(s.indices.end(), {literal(7), literal(8)});
    return {"code 4095 twice in the full table, a clear, then entry 2050 made anew: 2055 pixels", 11, s};
}

// From 9-bit codes, one bit wider at 512, 1024 and 2048 entries, to 12 bits
// at 4095, and no wider once the table is full.
Case lastCodeAfterGrowing() {
    Stream s = tableFilledToTheEnd(8);
    const std::vector<unsigned> entry = lastEntry(s);
    s.codes.push_back(kLastCode);
    s.indices.insert(s.indices.end(), entry.begin(), entry.end());
    return {"9-bit codes growing to 12: 3839 literals, then code 4095: 3841 pixels", 8, s};
}

Bytes gifOf(const Case& c) {
    std::vector<unsigned> codes = c.stream.codes;
    codes.push_back((1u << c.minimumCodeSize) + 1);  // end
    return gifOfCodes(static_cast<unsigned>(c.stream.indices.size()), 1, colourTable(), c.minimumCodeSize, codes);
}

// The row those indices draw, as blue, green, red bytes.
std::vector<unsigned char> expectedRow(const std::vector<unsigned>& indices) {
    const std::vector<Rgb> table = colourTable();
    std::vector<unsigned char> row;
    for (unsigned index : indices) row.insert(row.end(), {table[index].blue, table[index].green, table[index].red});
    return row;
}

// The pixel bytes of each row of a picture in the upload layout, padding
// left out, bottom row first.
ByteRows rowsOf(const DecodedImage& image) {
    const std::size_t width = image.width() * std::size_t{3}, stride = (width + 3) / 4 * 4;
    ByteRows rows;
    for (std::size_t y = 0; y < image.height(); ++y) {
        const unsigned char* row = image.pixels() + y * stride;
        rows.emplace_back(row, row + width);
    }
    return rows;
}

// The picture through the texture loader's decoding steps, or a failure.
::testing::AssertionResult decoded(const Bytes& gif, const ImageDecoder& decoder, std::unique_ptr<DecodedImage>& image) {
    const int status = decodeTexture(gif, "codes.gif", decoder, image);
    if (status != kTextureDecoded) return ::testing::AssertionFailure() << "decoding ended with status " << status;
    return ::testing::AssertionSuccess();
}

TEST(GifCodeTable, CodesAtTheTablesLastEntryDrawExactlyTheirPixels) {
    const Case cases[] = {lastCodeInTheTable(), lastCodeAsItIsMade(), fullTableUntilAClear(), lastCodeAfterGrowing()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes gif = gifOf(c);
        std::unique_ptr<DecodedImage> ours;
        const ::testing::AssertionResult oursDecoded = decoded(gif, libraryDecoder(), ours);
        EXPECT_TRUE(oursDecoded);
        if (!oursDecoded) continue;
        EXPECT_EQ(ours->width(), c.stream.indices.size());
        EXPECT_EQ(ours->height(), 1u);
        EXPECT_EQ(rowsOf(*ours), ByteRows{expectedRow(c.stream.indices)});
#ifdef DEMOS_HAVE_FREEIMAGE
        std::unique_ptr<DecodedImage> freeImage;
        const ::testing::AssertionResult freeImageDecoded = decoded(gif, plainFreeImageDecoder(), freeImage);
        EXPECT_TRUE(freeImageDecoded);
        if (!freeImageDecoded) continue;
        EXPECT_EQ(freeImage->width(), ours->width());
        EXPECT_EQ(freeImage->height(), ours->height());
        EXPECT_EQ(rowsOf(*freeImage), rowsOf(*ours)) << "FreeImage draws other pixels";
#endif
    }
}
}  // namespace
