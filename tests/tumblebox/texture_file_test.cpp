// Reading the texture file: held once, in a buffer of the size the file
// gives, and refused when it turns out longer than that while read.
#include "texture_file.h"

#include "fixture_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {
// Larger than any chunk a reader might grow a buffer by, and no round size.
constexpr std::size_t kFileBytes = (std::size_t{3} << 20) + 17;

TEST(TextureFile, IsHeldOnceInABufferOfItsSize) {
    FixtureDir dir;
    const std::string path = dir.file("texture.bin");
    {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < kFileBytes; ++i) out.put(static_cast<char>(i * 31));
    }
    const TextureFile file = readTextureFile(path);
    ASSERT_EQ(file.state, TextureFileState::kRead);
    ASSERT_EQ(file.bytes.size(), kFileBytes);
    EXPECT_EQ(file.bytes.capacity(), kFileBytes) << "the buffer grew past the file, or was copied";
    for (std::size_t i = 0; i < kFileBytes; i += 4099) {
        ASSERT_EQ(file.bytes[i], static_cast<unsigned char>(i * 31)) << "byte " << i;
    }
}

// Files whose length is not what stat gives, as a file being written or
// cut while it is read: /proc's report a size of 0 and have text, sysfs's
// report a page and hold less.
TEST(TextureFile, FileLongerThanItsSizeIsRefusedAndOneShorterIsWhatItHolds) {
    const TextureFile longer = readTextureFile("/proc/self/status");
    EXPECT_EQ(longer.state, TextureFileState::kAbsent);
    EXPECT_TRUE(longer.bytes.empty());

    const char* const kShorter = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat status {};
    if (stat(kShorter, &status) != 0 || status.st_size == 0) GTEST_SKIP() << "no " << kShorter << " here";
    const TextureFile shorter = readTextureFile(kShorter);
    ASSERT_EQ(shorter.state, TextureFileState::kRead);
    EXPECT_GT(shorter.bytes.size(), 0u);
    EXPECT_LT(shorter.bytes.size(), static_cast<std::size_t>(status.st_size));
}
}  // namespace
