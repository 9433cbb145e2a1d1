// tumblebox's model: the imported scene, the ball's extent measured from its
// first mesh, and the diffuse texture path named by its first material.
#pragma once

#include <string>

struct aiMesh;
struct aiScene;

// Exit statuses of a model that cannot be used. 1 to 3 belong to the window
// and the texture.
constexpr int kExitModelNotImported = 4;
constexpr int kExitModelIncomplete = 5;

// The import's post-processing steps: shared corners become one vertex,
// polygons become triangles, and each mesh holds one kind of primitive.
constexpr unsigned kModelImportFlags = 0x800A;

// The imported model, held for the whole run and never released. Null until
// main stores the result of importModel.
extern const aiScene* scene;

// Imports the model file and raises ballState.extent over its first mesh.
// A file that cannot be imported, or a scene that is not usable, ends the
// process with one line on standard error.
const aiScene* importModel(const std::string& path);

// True when `imported` has at least one mesh and one material, the parts the
// rest of the program reads without looking, and every face of its first mesh
// names only vertices that mesh holds, since the renderer indexes its vertices
// and texture coordinates by them unchecked.
bool isUsableScene(const aiScene& imported);

// Returns `imported` when it is usable. Otherwise prints why on standard
// error and exits: kExitModelNotImported for a null scene (with Assimp's
// error text), kExitModelIncomplete for a scene that is not usable.
const aiScene* requireMeshAndMaterial(const aiScene* imported, const std::string& path);

// The larger of `extent` and the largest absolute coordinate of any vertex of
// `mesh`, in the mesh's own coordinates.
float raiseExtent(float extent, const aiMesh& mesh);

// The file path of the first diffuse texture of scene's first material,
// exactly as the model stores it; empty when the material names none.
std::string queryDiffuseTexturePath();
