// model_fuzz_seeds MODEL DIR: writes the model fuzzer's seeds into DIR: the
// generated model MODEL and a 3DS that Assimp's exporter writes into 3ds/,
// and those with models of other formats, each behind its importer byte, into any/.
#include "scene_fixtures.h"
#include "test_support.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr int kExitUsage = 2;
constexpr int kExitWriteFailed = 1;

// The importer bytes of the any-importer target: the index of each
// extension in its list.
constexpr char k3ds = 0, kObj = 1, kPly = 2, kDae = 3;

constexpr const char* kObjQuadAndTriangle =
    "o quad\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n"
    "o triangle\nv 5 0 0\nv 0 5 0\nv 0 0 5\nf 5 6 7\n";

constexpr const char* kPlyTexturedTriangle =
    "ply\nformat ascii 1.0\ncomment TextureFile pinchos.png\n"
    "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "property float s\nproperty float t\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
    "1 -3 2 0 0\n-0.5 0.5 2.5 1 0\n0 0 0 0 1\n3 0 1 2\n";

// Faces naming vertices the file lacks: Assimp passes such indices on, and
// the import must refuse them.
constexpr const char* kPlyFacesPastTheEnd =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 3\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n3 0 1 8\n3 0 1 1000\n";

constexpr const char* kDaeTriangle = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries><geometry id="t"><mesh>
    <source id="p"><float_array id="pa" count="9">1 -3 2  -0.5 0.5 2.5  0 0 0</float_array>
      <technique_common><accessor source="#pa" count="3" stride="3">
        <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      </accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="s"><node id="n"><scale>10 10 10</scale>
    <instance_geometry url="#t"/></node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return out.good();
}

// Two meshes of two materials, the first textured, written by Assimp's 3DS
// exporter: a layout of chunks other than the generated model's.
std::string exportedTwoMeshModel() {
    const std::vector<aiVector3D> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    aiMesh* textured = makeMesh({corners, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, corners});
    aiMesh* plain = makeMesh({{{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {{0, 1, 2}}, {}});
    plain->mMaterialIndex = 1;
    for (aiMesh* mesh : {textured, plain}) mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    std::unique_ptr<aiScene> scene = makeScene({textured, plain}, 2);
    const aiString texture("pinchos.png");
    scene->mMaterials[0]->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));

    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "3ds");
    if (blob == nullptr) return {};
    return std::string(static_cast<const char*>(blob->data), blob->size);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: model_fuzz_seeds MODEL DIR\n");
        return kExitUsage;
    }
    const std::string generated = readFile(argv[1]);
    const std::string exported = exportedTwoMeshModel();
    const fs::path dir = argv[2];
    fs::create_directories(dir / "3ds");
    fs::create_directories(dir / "any");

    const std::vector<std::pair<fs::path, std::string>> seeds = {
        {"3ds/pinchos.3ds", generated},
        {"3ds/two-meshes.3ds", exported},
        {"any/pinchos.3ds", k3ds + generated},
        {"any/two-meshes.3ds", k3ds + exported},
        {"any/quad-and-triangle.obj", kObj + std::string(kObjQuadAndTriangle)},
        {"any/textured-triangle.ply", kPly + std::string(kPlyTexturedTriangle)},
        {"any/faces-past-the-end.ply", kPly + std::string(kPlyFacesPastTheEnd)},
        {"any/scaled-triangle.dae", kDae + std::string(kDaeTriangle)},
    };
    for (const auto& [name, bytes] : seeds) {
        if (bytes.size() <= 1 || !writeFile(dir / name, bytes)) {
            std::fprintf(stderr, "model_fuzz_seeds: cannot make %s\n", name.c_str());
            return kExitWriteFailed;
        }
    }
    return 0;
}
