// The generated pinchos.3ds and its texture, read from the working directory
// as tumblebox reads them: the model through Assimp's C interface, the
// texture through libpng.
#include "png_file.h"
#include "scratch_dir.h"
#include "test_support.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kModelFile = "pinchos.3ds";
// JoinIdenticalVertices | Triangulate | SortByPType, as tumblebox imports.
constexpr unsigned kTumbleboxImportFlags = 0x800A;
constexpr unsigned kDiffuseTexture = 1;

struct Colour {
    int red;
    int green;
    int blue;
    bool operator<(const Colour& other) const {
        return std::tie(red, green, blue) < std::tie(other.red, other.green, other.blue);
    }
};

// The colours a viewer of the demo should be able to pick out on screen.
bool isWoodBrown(Colour c) { return c.red >= 80 && c.red <= 170 && c.green < c.red - 30 && c.blue < c.green; }
bool isTortillaYellow(Colour c) { return c.red >= 200 && c.green >= 170 && c.blue <= 90; }
bool isOliveGreen(Colour c) { return c.green >= 120 && c.red <= 100 && c.blue <= 100; }
bool isPepperRed(Colour c) { return c.red >= 180 && c.green <= 80 && c.blue <= 80; }

struct SceneRelease {
    void operator()(const aiScene* scene) const { aiReleaseImport(scene); }
};

using png_file::Image;

bool isPowerOfTwo(int n) { return n != 0 && (n & (n - 1)) == 0; }

class PinchoAsset : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_.reset(aiImportFile(kModelFile, kTumbleboxImportFlags)); }
    static void TearDownTestSuite() { scene_.reset(); }

    void SetUp() override {
        ASSERT_NE(scene_, nullptr) << "cannot import " << kModelFile << " from "
                                   << fs::current_path() << ": " << aiGetErrorString();
        ASSERT_GE(scene_->mNumMeshes, 1u);
        ASSERT_GE(scene_->mNumMaterials, 1u);
    }

    static const aiMesh& model() { return *scene_->mMeshes[0]; }

    static std::string texturePath() {
        aiString path;
        aiGetMaterialString(scene_->mMaterials[0], "$tex.file", kDiffuseTexture, 0, &path);
        return path.C_Str();
    }

    // The texel that a (u, v) from the model lands on, moved by whole texels.
    // GL's t = 0 is the file's last row: tumblebox uploads the bottom row first.
    static Colour texelAt(const Image& texture, const aiVector3D& uv, int dx, int dy) {
        auto texel = [](float coordinate, int offset, int size) {
            const int index = static_cast<int>(std::floor(coordinate * size)) + offset;
            return std::clamp(index, 0, size - 1);
        };
        const int row = texture.height - 1 - texel(uv.y, dy, texture.height);
        const std::uint8_t* pixel = png_file::pixelAt(texture, texel(uv.x, dx, texture.width), row);
        return {pixel[0], pixel[1], pixel[2]};
    }

    // Every texel that linear filtering may blend in around a point.
    static void addFilteredTexels(const Image& texture, const aiVector3D& uv, std::set<Colour>& seen) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                seen.insert(texelAt(texture, uv, dx, dy));
            }
        }
    }

    // The colour each triangle shows; one whose corners, middle or their
    // filtered neighbours differ fails the calling test.
    static std::vector<Colour> faceColours(const Image& texture) {
        const aiMesh& mesh = model();
        std::vector<Colour> colours;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            aiVector3D middle(0.0f, 0.0f, 0.0f);
            std::set<Colour> seen;
            for (unsigned corner = 0; corner < face.mNumIndices; ++corner) {
                const aiVector3D& uv = mesh.mTextureCoords[0][face.mIndices[corner]];
                middle += uv / static_cast<float>(face.mNumIndices);
                addFilteredTexels(texture, uv, seen);
            }
            addFilteredTexels(texture, middle, seen);
            EXPECT_EQ(seen.size(), 1u) << "face " << f << " blends more than one painted colour";
            colours.push_back(*seen.begin());
        }
        return colours;
    }

    static std::unique_ptr<const aiScene, SceneRelease> scene_;
};

std::unique_ptr<const aiScene, SceneRelease> PinchoAsset::scene_;

TEST_F(PinchoAsset, FirstMeshIsTexturedTriangles) {
    const aiMesh& mesh = model();
    EXPECT_TRUE(mesh.HasTextureCoords(0));
    // A real model of a few pieces, yet small enough to send vertex by vertex each frame.
    EXPECT_GE(mesh.mNumVertices, 50u);
    EXPECT_LE(mesh.mNumVertices, 3000u);
    ASSERT_GT(mesh.mNumFaces, 0u);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        ASSERT_EQ(face.mNumIndices, 3u) << "face " << f;
        for (unsigned corner = 0; corner < 3; ++corner) {
            ASSERT_LT(face.mIndices[corner], mesh.mNumVertices) << "face " << f;
        }
    }
}

// tumblebox takes the largest absolute coordinate as the ball radius in its
// 14-unit pen, and spins the model about its own origin.
TEST_F(PinchoAsset, FirstMeshIsAboutOneUnitAndCentred) {
    const aiMesh& mesh = model();
    aiVector3D lo = mesh.mVertices[0];
    aiVector3D hi = lo;
    float extent = 0.0f;
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        const aiVector3D& p = mesh.mVertices[i];
        for (unsigned axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], p[axis]);
            hi[axis] = std::max(hi[axis], p[axis]);
            extent = std::max(extent, std::fabs(p[axis]));
        }
    }
    EXPECT_GE(extent, 0.5f);
    EXPECT_LE(extent, 1.5f);
    const aiVector3D centre = (lo + hi) * 0.5f;
    EXPECT_LT(centre.Length(), 0.1f * extent);
}

TEST_F(PinchoAsset, FirstMaterialNamesA24BitTextureBesideTheModel) {
    const std::string path = texturePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.find_first_of("/\\"), std::string::npos) << path << " is not a bare file name";
    ASSERT_TRUE(fs::is_regular_file(path)) << path << " is not beside " << kModelFile;

    const std::optional<Image> texture = png_file::read(path);
    ASSERT_TRUE(texture.has_value()) << path << " is not an 8-bit RGB PNG";
    EXPECT_EQ(texture->channels, png_file::kRgbChannels) << "24-bit colour, no alpha";
    // OpenGL 1.1 takes only power-of-two sizes.
    EXPECT_TRUE(isPowerOfTwo(texture->width));
    EXPECT_TRUE(isPowerOfTwo(texture->height));
}

TEST_F(PinchoAsset, EachTriangleShowsOneColourAndTheModelShowsThemAll) {
    const std::optional<Image> texture = png_file::read(texturePath());
    ASSERT_TRUE(texture.has_value());
    const std::vector<Colour> colours = faceColours(*texture);
    auto shows = [&colours](bool (*kind)(Colour)) {
        return std::any_of(colours.begin(), colours.end(), kind);
    };
    EXPECT_TRUE(shows(isWoodBrown));
    EXPECT_TRUE(shows(isTortillaYellow));
    EXPECT_TRUE(shows(isOliveGreen));
    EXPECT_TRUE(shows(isPepperRed));
}

// The skewer sticks out at both ends of the longest axis, so the faces at the
// model's extremes show wood; anything else means the coordinates are mapped wrong.
TEST_F(PinchoAsset, BothEndsOfTheSkewerAreWood) {
    const std::optional<Image> texture = png_file::read(texturePath());
    ASSERT_TRUE(texture.has_value());
    const aiMesh& mesh = model();
    const aiVector3D* begin = mesh.mVertices;
    const aiVector3D* end = mesh.mVertices + mesh.mNumVertices;
    auto byY = [](const aiVector3D& a, const aiVector3D& b) { return a.y < b.y; };
    const float lowest = std::min_element(begin, end, byY)->y;
    const float highest = std::max_element(begin, end, byY)->y;

    const std::vector<Colour> colours = faceColours(*texture);
    int endFaces = 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        const bool atAnEnd = std::any_of(face.mIndices, face.mIndices + face.mNumIndices, [&](unsigned i) {
            return mesh.mVertices[i].y == lowest || mesh.mVertices[i].y == highest;
        });
        if (atAnEnd) {
            ++endFaces;
            EXPECT_TRUE(isWoodBrown(colours[f])) << "face " << f << " at an end of the skewer";
        }
    }
    EXPECT_GT(endFaces, 0);
}

// Runs make_pinchos into `dir`; false if the tool fails.
bool makePinchosInto(const ScratchDir& dir) {
    const std::string command = std::string("'") + MAKE_PINCHOS_PATH + "' '" + dir.path().string() + "'";
    return !dir.path().empty() && std::system(command.c_str()) == 0;
}

TEST_F(PinchoAsset, ToolWritesTheSameBytesEveryRun) {
    const ScratchDir first;
    const ScratchDir second;
    ASSERT_TRUE(makePinchosInto(first));
    ASSERT_TRUE(makePinchosInto(second));
    for (const std::string& name : {std::string(kModelFile), texturePath()}) {
        const std::string bytes = readFile(first.path() / name);
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(bytes == readFile(second.path() / name)) << name << " differs between runs";
        EXPECT_TRUE(bytes == readFile(name)) << name << " differs from the one beside the demos";
    }
}

}  // namespace
