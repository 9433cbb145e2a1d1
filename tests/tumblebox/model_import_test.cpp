// tumblebox's model import: the extent over the first mesh, the texture path
// of the first material, and the orderly end of a model that cannot be used.
#include "model_import.h"

#include "ball_state.h"
#include "fixture_files.h"
#include "scene_fixtures.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// --- Extent -------------------------------------------------------------

TEST(Extent, IsTheLargestAbsoluteCoordinateOfAnyVertex) {
    struct Case {
        const char* what;
        float before;
        std::vector<aiVector3D> vertices;
        float expected;
    };
    const Case cases[] = {
        {"largest on y, negative", 0.0f, {{1.0f, -3.0f, 2.0f}, {-0.5f, 0.5f, 2.5f}}, 3.0f},
        {"a single vertex, largest on z", 0.0f, {{0.0f, 0.0f, -4.5f}}, 4.5f},
        {"largest on x", 0.0f, {{-6.0f, 1.0f, 2.0f}, {0.5f, 0.5f, 0.5f}}, 6.0f},
        {"a mesh inside the unit cube", 0.0f, {{0.25f, -1.0f, 0.5f}, {-0.75f, 0.0f, 1.0f}}, 1.0f},
        {"no vertices", 0.0f, {}, 0.0f},
        {"a larger earlier value stays", 5.0f, {{1.0f, 2.0f, 3.0f}}, 5.0f},
        {"a smaller earlier value is raised", 2.0f, {{1.0f, 2.5f, 0.0f}}, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<aiScene> owner = makeScene({makeMesh({c.vertices, {}, {}})});
        EXPECT_EQ(raiseExtent(c.before, *owner->mMeshes[0]), c.expected);
    }
}

// --- Room in the pen -------------------------------------------------------

// The walls keep the centre extent away from each of them, so a model wider
// than half the pen is pinned outside it, out of the camera's view.
TEST(PenRoom, ExtentUpToHalfThePenFitsAndAnyMoreIsRefused) {
    const float justAboveHalf = std::nextafter(7.0f, std::numeric_limits<float>::infinity());
    struct Case {
        float extent;
        bool fits;
    };
    const Case cases[] = {
        {0.0f, true},     {1.0f, true},   {5.0f, true},  {7.0f, true},
        {justAboveHalf, false}, {7.0001f, false}, {50.0f, false}, {std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(fitsInPen(c.extent), c.fits) << c.extent;
}

// Two decimals, unless two would show a refused extent as the limit itself.
TEST(PenRoom, ExtentIsWrittenWithAsFewDecimalsAsSayWhatItIs) {
    struct Case {
        float extent;
        const char* text;
    };
    const Case cases[] = {
        {50.0f, "50"},
        {100.0f, "100"},
        {12.5f, "12.5"},
        {12.345f, "12.35"},
        {1000000.0f, "1000000"},
        {7.0f, "7"},
        {7.004f, "7.004"},
        {7.0001f, "7.0001"},
        {std::nextafter(7.0f, 8.0f), "7.0000005"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(extentText(c.extent), c.text) << c.extent;
}

TEST(PenRoom, ExtentThatFitsIsKept) {
    EXPECT_EQ(requireFitsInPen(7.0f, "pinchos.3ds"), 7.0f);
    EXPECT_EQ(requireFitsInPen(0.0f, "pinchos.3ds"), 0.0f);
}

class PenRoomDeath : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PenRoomDeath, ExtentAboveHalfThePenSaysHowFarAndExitsWithSix) {
    struct Case {
        float extent;
        const char* text;
    };
    const Case cases[] = {{50.0f, "50"}, {std::nextafter(7.0f, 8.0f), "7.0000005"}, {12.345f, "12.35"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string expected = std::string("El modelo \"pinchos.3ds\" es demasiado grande para el corral: "
                                                 "se extiende ") +
                                     c.text + " unidades desde su origen y no puede pasar de 7\n";
        EXPECT_EXIT(requireFitsInPen(c.extent, "pinchos.3ds"), testing::ExitedWithCode(kExitModelTooLarge),
                    testing::Matcher<const std::string&>(expected));
    }
}

// --- importModel on model files -------------------------------------------

// Two objects; the second reaches much further than the first.
constexpr const char* kTwoObjects =
    "o first\n"
    "v 1 -3 2\n"
    "v -0.5 0.5 2.5\n"
    "v 0 0 0\n"
    "f 1 2 3\n"
    "o second\n"
    "v 100 0 0\n"
    "v 0 1 0\n"
    "v 0 0 1\n"
    "f 4 5 6\n";

// The first object's triangle under a node that scales it by 10 and moves it
// 50 along x.
constexpr const char* kTriangleUnderScalingNode = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries>
    <geometry id="triangle">
      <mesh>
        <source id="positions">
          <float_array id="positions-array" count="9">1 -3 2  -0.5 0.5 2.5  0 0 0</float_array>
          <technique_common>
            <accessor source="#positions-array" count="3" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="vertices"><input semantic="POSITION" source="#positions"/></vertices>
        <triangles count="1"><input semantic="VERTEX" source="#vertices" offset="0"/><p>0 1 2</p></triangles>
      </mesh>
    </geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene">
      <node id="moved"><translate>50 0 0</translate><scale>10 10 10</scale><instance_geometry url="#triangle"/></node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";

// The program keeps its one scene for the whole run; a test that imports
// many gives each back.
struct SceneRelease {
    void operator()(const aiScene* imported) const { aiReleaseImport(imported); }
};
using ImportedScene = std::unique_ptr<const aiScene, SceneRelease>;

class ImportModel : public testing::Test {
protected:
    void SetUp() override {
        savedBall = ballState;
        ballState.extent = 0.0f;
    }
    void TearDown() override { ballState = savedBall; }

    FixtureDir dir;
    BallState savedBall;
};

TEST_F(ImportModel, MeasuresOnlyTheFirstMesh) {
    const ImportedScene imported(importModel(dir.writeText("two.obj", kTwoObjects)));
    ASSERT_EQ(imported->mNumMeshes, 2u) << "the fixture should import as two meshes";
    EXPECT_EQ(ballState.extent, 3.0f);
}

TEST_F(ImportModel, MeasuresTheMeshInItsOwnCoordinatesWhateverItsNode) {
    const ImportedScene imported(importModel(dir.writeText("moved.dae", kTriangleUnderScalingNode)));
    ASSERT_EQ(imported->mRootNode->mNumChildren, 1u);
    ASSERT_FALSE(imported->mRootNode->mChildren[0]->mTransformation.IsIdentity())
        << "the fixture should put the mesh under a moving node";
    EXPECT_EQ(ballState.extent, 3.0f);
}

// One triangle reaching `reach` along x.
std::string objTriangleReaching(const std::string& reach) {
    return "v " + reach + " 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n";
}

TEST_F(ImportModel, KeepsAModelThatJustFitsInThePen) {
    const ImportedScene imported(importModel(dir.writeText("seven.obj", objTriangleReaching("-7"))));
    EXPECT_EQ(ballState.extent, 7.0f);
}

TEST_F(ImportModel, RefusesAModelTooLargeForThePen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = dir.writeText("fifty.obj", objTriangleReaching("50"));
    EXPECT_EXIT(importModel(path), testing::ExitedWithCode(kExitModelTooLarge),
                testing::Matcher<const std::string&>(
                    "El modelo \"" + path +
                    "\" es demasiado grande para el corral: se extiende 50 unidades desde su origen y no puede "
                    "pasar de 7\n"));
}

// --- queryDiffuseTexturePath -----------------------------------------------

// A textured triangle whose material names its texture in a PLY comment.
std::string plyTriangle(const std::string& textureComment) {
    return "ply\nformat ascii 1.0\n" + textureComment +
           "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
           "property float s\nproperty float t\n"
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
           "1 -3 2 0 0\n-0.5 0.5 2.5 1 0\n0 0 0 0 1\n3 0 1 2\n";
}

class DiffuseTexturePath : public testing::Test {
protected:
    void SetUp() override { savedBall = ballState; }
    void TearDown() override {
        ballState = savedBall;
        scene = nullptr;
    }

    // Imports the file as the program does and makes it the program's scene.
    void useModel(const std::string& path) {
        imported.reset(importModel(path));
        scene = imported.get();
    }

    FixtureDir dir;
    BallState savedBall;
    ImportedScene imported;
};

TEST_F(DiffuseTexturePath, IsThePathAsTheModelStoresIt) {
    useModel(dir.writeText("textured.ply", plyTriangle("comment TextureFile maps/wood grain.png\n")));
    // Neither the model's directory nor any other is joined to it.
    EXPECT_EQ(queryDiffuseTexturePath(), "maps/wood grain.png");
}

TEST_F(DiffuseTexturePath, IsEmptyWhenTheModelNamesNoTexture) {
    useModel(dir.writeText("plain.ply", plyTriangle("")));
    EXPECT_EQ(queryDiffuseTexturePath(), "");
}

// Only the first diffuse texture of the first material counts.
TEST_F(DiffuseTexturePath, ComesFromTheFirstDiffuseTextureOfTheFirstMaterial) {
    struct Texture {
        unsigned material;
        aiTextureType type;
        unsigned index;
        const char* file;
    };
    struct Case {
        const char* what;
        std::vector<Texture> textures;
        const char* expected;
    };
    const Case cases[] = {
        {"a bare file name", {{0, aiTextureType_DIFFUSE, 0, "pinchos.png"}}, "pinchos.png"},
        {"the first of two diffuse textures",
         {{0, aiTextureType_DIFFUSE, 1, "second.png"}, {0, aiTextureType_DIFFUSE, 0, "first.png"}},
         "first.png"},
        {"only a second diffuse texture", {{0, aiTextureType_DIFFUSE, 1, "second.png"}}, ""},
        {"only a specular texture", {{0, aiTextureType_SPECULAR, 0, "shine.png"}}, ""},
        {"a texture on the second material only", {{1, aiTextureType_DIFFUSE, 0, "other.png"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<aiScene> owner = makeScene({makeMesh({{{0.0f, 0.0f, 0.0f}}, {}, {}})}, 2);
        for (const Texture& t : c.textures) {
            const aiString file(t.file);
            owner->mMaterials[t.material]->AddProperty(&file, _AI_MATKEY_TEXTURE_BASE, t.type, t.index);
        }
        scene = owner.get();
        EXPECT_EQ(queryDiffuseTexturePath(), c.expected);
        scene = nullptr;
    }
}

// --- A model that cannot be used ----------------------------------------------

// Death tests re-run the binary for just their own test; see the video tests.
class UnusableModel : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        startDir = std::filesystem::current_path();
    }
    void TearDown() override { std::filesystem::current_path(startDir); }

    FixtureDir dir;
    std::filesystem::path startDir;
};

// The text Assimp gives for a failed import of `path`, read the way the
// program reads it.
std::string assimpErrorFor(const std::string& path) {
    EXPECT_EQ(aiImportFile(path.c_str(), 0), nullptr);
    return aiGetErrorString();
}

TEST_F(UnusableModel, FileThatCannotBeImportedSaysWhyAndExitsWithFour) {
    struct Case {
        const char* what;
        const char* content;  // null: no file at all
    };
    // Assimp picks the importer by the name, so pinchos.3ds is read as 3DS
    // whatever it holds, and models it would read under their own names fail.
    const std::string ply = plyTriangle("");
    const Case cases[] = {
        {"no model file", nullptr},
        {"a file no importer reads", "not a model, just some text\n"},
        {"a Collada model", kTriangleUnderScalingNode},
        {"a PLY model", ply.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program names the model relative to its working directory.
        std::filesystem::current_path(dir.path());
        std::filesystem::remove("pinchos.3ds");
        if (c.content != nullptr) dir.writeText("pinchos.3ds", c.content);
        const std::string expected =
            "No se puede importar el modelo \"pinchos.3ds\": " + assimpErrorFor("pinchos.3ds") + "\n";
        EXPECT_EXIT(importModel("pinchos.3ds"), testing::ExitedWithCode(kExitModelNotImported),
                    testing::Matcher<const std::string&>(expected));
    }
}

// --- Special files in place of the model ---------------------------------------

// Makes one kind of file at a path; false if it could not.
using FileMaker = std::function<bool(const std::filesystem::path&)>;

bool makeRegular(const std::filesystem::path& at) { return std::ofstream(at).good(); }
bool makeFifo(const std::filesystem::path& at) { return mkfifo(at.c_str(), 0600) == 0; }
bool makeDirectory(const std::filesystem::path& at) { return std::filesystem::create_directory(at); }
bool linkTo(const std::filesystem::path& target, const std::filesystem::path& at) {
    std::error_code failed;
    std::filesystem::create_symlink(target, at, failed);
    return !failed;
}
bool makeSocket(const std::filesystem::path& at) { return makeSocketFile(at.string()); }

struct SpecialFile {
    const char* what;
    FileMaker make;      // makes the file at the path it is given
    const char* reason;  // empty: handed to the importer
};

const std::vector<SpecialFile>& modelFileKinds() {
    static const std::vector<SpecialFile> kinds = {
        {"a regular file", makeRegular, ""},
        {"a link to a regular file",
         [](const std::filesystem::path& at) {
             return makeRegular(at.string() + ".real") && linkTo(at.filename().string() + ".real", at);
         },
         ""},
        {"no file at all", [](const std::filesystem::path&) { return true; }, ""},
        {"a dangling link", [](const std::filesystem::path& at) { return linkTo("nowhere", at); }, ""},
        {"a directory", makeDirectory, "es un directorio, no un archivo regular"},
        {"a FIFO", makeFifo, "es una tubería con nombre (FIFO), no un archivo regular"},
        {"a link to a FIFO",
         [](const std::filesystem::path& at) {
             return makeFifo(at.string() + ".fifo") && linkTo(at.filename().string() + ".fifo", at);
         },
         "es una tubería con nombre (FIFO), no un archivo regular"},
        {"a character device", [](const std::filesystem::path& at) { return linkTo("/dev/null", at); },
         "es un dispositivo de caracteres, no un archivo regular"},
        {"a socket", makeSocket, "es un socket, no un archivo regular"},
    };
    return kinds;
}

TEST_F(UnusableModel, OnlyARegularFileIsHandedToTheImporter) {
    for (const SpecialFile& kind : modelFileKinds()) {
        SCOPED_TRACE(kind.what);
        const std::filesystem::path at = dir.path() / kind.what / "m.3ds";
        std::filesystem::create_directories(at.parent_path());
        ASSERT_TRUE(kind.make(at)) << at;
        EXPECT_EQ(notRegularFileReason(at.string()), kind.reason);
    }
}

// A FIFO would block the import until something wrote to it; each of these
// must end at once, before any importer opens the file.
constexpr unsigned kBlockedImportSeconds = 10;
TEST_F(UnusableModel, SpecialFileAsTheModelSaysWhatItIsAndExitsWithFour) {
    for (const SpecialFile& kind : modelFileKinds()) {
        if (std::string(kind.reason).empty()) continue;
        SCOPED_TRACE(kind.what);
        const std::filesystem::path room = dir.path() / kind.what;
        std::filesystem::create_directories(room);
        std::filesystem::current_path(room);
        ASSERT_TRUE(kind.make(room / "pinchos.3ds"));
        const std::string expected =
            std::string("No se puede importar el modelo \"pinchos.3ds\": ") + kind.reason + "\n";
        // An import blocked on the FIFO is ended by the alarm's signal.
        EXPECT_EXIT(
            {
                alarm(kBlockedImportSeconds);
                importModel("pinchos.3ds");
            },
            testing::ExitedWithCode(kExitModelNotImported), testing::Matcher<const std::string&>(expected));
        std::filesystem::current_path(startDir);
    }
}

TEST_F(UnusableModel, SceneWithoutMeshOrMaterialSaysSoAndExitsWithFive) {
    struct Case {
        const char* what;
        bool withMesh;
        unsigned materials;
    };
    const Case cases[] = {
        {"no mesh", false, 1},
        {"no material", true, 0},
        {"neither", false, 0},
    };
    const std::string expected = "El modelo \"pinchos.3ds\" no tiene mallas o materiales\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<aiMesh*> meshes;
        if (c.withMesh) meshes.push_back(makeMesh({{{1.0f, 0.0f, 0.0f}}, {}, {}}));
        const std::unique_ptr<aiScene> incomplete = makeScene(meshes, c.materials);
        EXPECT_EXIT(requireMeshAndMaterial(incomplete.get(), "pinchos.3ds"),
                    testing::ExitedWithCode(kExitModelIncomplete), testing::Matcher<const std::string&>(expected));
    }
}

// The renderer reads a vertex, and its texture coordinate, for every corner
// of a face without looking, and nothing in the import checks the indices.
TEST_F(UnusableModel, FirstMeshWhoseFacesNameMissingVerticesSaysSoAndExitsWithFive) {
    const std::vector<aiVector3D> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<aiVector3D> threeUvs = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        const char* what;
        MeshData mesh;
    };
    const Case cases[] = {
        {"a corner one past the last vertex", {three, {{0, 1, 3}}, {}}},
        {"a corner far past the last vertex", {three, {{0, 1, 2}, {0xFFFFFFF0u, 1, 2}}, threeUvs}},
        {"a point face past the last vertex", {three, {{0, 1, 2}, {7}}, {}}},
        {"faces but no vertices", {{}, {{0, 1, 2}}, {}}},
    };
    const std::string expected = "El modelo \"pinchos.3ds\" tiene caras con vértices que no existen\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<aiScene> malformed = makeScene({makeMesh(c.mesh)}, 1);
        EXPECT_EXIT(requireMeshAndMaterial(malformed.get(), "pinchos.3ds"),
                    testing::ExitedWithCode(kExitModelIncomplete), testing::Matcher<const std::string&>(expected));
    }
}

// Three vertices, and triangles whose last corner names vertex 3, 4, ... up
// to 3 + kFacesPastTheEnd - 1, none of which the file holds.
constexpr unsigned kFacesPastTheEnd = 64;
std::string plyFacesPastTheLastVertex() {
    std::string ply = "ply\nformat ascii 1.0\nelement vertex 3\n"
                      "property float x\nproperty float y\nproperty float z\n"
                      "element face " + std::to_string(kFacesPastTheEnd) +
                      "\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n";
    for (unsigned f = 0; f < kFacesPastTheEnd; ++f) ply += "3 0 1 " + std::to_string(3 + f) + "\n";
    return ply;
}

// Assimp's PLY importer passes such an index on, and joining identical
// vertices then looks it up past the end of its own table, so what comes out
// depends on the heap: often an index far past the vertices. Whatever comes
// out, importModel must not hand on a first mesh whose faces name vertices
// it does not hold.
TEST_F(UnusableModel, FileWhoseFacesNameMissingVerticesIsNeverHandedOn) {
    constexpr int kHandedOnInRange = 0;
    constexpr int kHandedOnOutOfRange = 99;
    const std::string path = dir.writeText("past-the-end.ply", plyFacesPastTheLastVertex());
    const auto refusedOrInRange = [](int status) {
        return WIFEXITED(status) &&
               (WEXITSTATUS(status) == kExitModelIncomplete || WEXITSTATUS(status) == kHandedOnInRange);
    };
    EXPECT_EXIT(
        {
            scene = importModel(path);  // kept, as the program keeps it
            const aiMesh& mesh = *scene->mMeshes[0];
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                for (unsigned c = 0; c < mesh.mFaces[f].mNumIndices; ++c) {
                    if (mesh.mFaces[f].mIndices[c] >= mesh.mNumVertices) std::exit(kHandedOnOutOfRange);
                }
            }
            std::exit(kHandedOnInRange);
        },
        refusedOrInRange, "^(El modelo \"" + path + "\" tiene caras con vértices que no existen\n)?$");
}

// Only the first mesh is drawn, so only its faces count; a mesh without
// faces draws nothing and is no fault.
TEST_F(UnusableModel, SceneWhoseFirstMeshIndexesOnlyItsOwnVerticesIsKept) {
    const std::vector<aiVector3D> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        const char* what;
        MeshData first;
        MeshData second;
    };
    const Case cases[] = {
        {"every corner in range", {three, {{0, 1, 2}, {2, 1, 0}}, {}}, {three, {{0, 1, 2}}, {}}},
        {"a bad index in the second mesh only", {three, {{0, 1, 2}}, {}}, {three, {{0, 1, 9}}, {}}},
        {"no faces", {three, {}, {}}, {three, {{0, 1, 2}}, {}}},
        {"neither faces nor vertices", {{}, {}, {}}, {three, {{0, 1, 2}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<aiScene> usable = makeScene({makeMesh(c.first), makeMesh(c.second)}, 1);
        EXPECT_EQ(requireMeshAndMaterial(usable.get(), "pinchos.3ds"), usable.get());
    }
}

TEST_F(UnusableModel, SceneWithAMeshAndAMaterialIsKept) {
    const std::unique_ptr<aiScene> complete = makeScene({makeMesh({{{1.0f, 0.0f, 0.0f}}, {}, {}})}, 1);
    EXPECT_EQ(requireMeshAndMaterial(complete.get(), "pinchos.3ds"), complete.get());
}

}  // namespace
