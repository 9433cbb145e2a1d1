// tumblebox's model: the imported scene, the ball's extent measured from its
// first mesh, and the diffuse texture path named by its first material.
#pragma once

#include <string>

struct aiMesh;
struct aiScene;

// Exit statuses of a model that cannot be used. 1 to 3 belong to the window
// and the texture.
constexpr int kExitModelNotImported = 4;  // missing, unreadable, or not a regular file
constexpr int kExitModelIncomplete = 5;   // no mesh or material, or faces past the vertices
constexpr int kExitModelTooLarge = 6;     // reaches further from its centre than the pen allows

// The import's post-processing steps: shared corners become one vertex,
// polygons become triangles, and each mesh holds one kind of primitive.
constexpr unsigned kModelImportFlags = 0x800A;

// The imported model, held for the whole run and never released. Null until
// main stores the result of importModel.
extern const aiScene* scene;

// Imports the model file and raises ballState.extent over its first mesh.
// A file that is not a regular one, cannot be imported, gives a scene that
// is not usable or a model too large for the pen ends the process with one
// line on standard error.
const aiScene* importModel(const std::string& path);

// Why `path` must not be handed to the importer, in the words of the
// unreadable-model message: it names something other than a regular file
// (a FIFO would block the import until a writer came). Empty for a regular
// file, a link to one, or a path that cannot be looked at, whose import then
// fails with Assimp's own reason.
std::string notRegularFileReason(const std::string& path);

// Returns `path` when notRegularFileReason has nothing against it; otherwise
// prints the reason on standard error and exits with kExitModelNotImported.
const std::string& requireRegularFile(const std::string& path);

// What stops the rest of the program from reading a scene without looking.
enum class SceneFault {
    kNone,
    kNoMeshOrMaterial,          // no first mesh or no first material
    kFacesNameMissingVertices,  // a face of the first mesh names a vertex it lacks
};

// The renderer indexes the first mesh's vertices and texture coordinates by
// its faces unchecked, so those must all lie within the mesh.
SceneFault findSceneFault(const aiScene& imported);
bool isUsableScene(const aiScene& imported);

// Returns `imported` when it is usable. Otherwise prints why on standard
// error and exits: kExitModelNotImported for a null scene (with Assimp's
// error text), kExitModelIncomplete for a scene that is not usable.
const aiScene* requireMeshAndMaterial(const aiScene* imported, const std::string& path);

// True when a ball of this extent has room in the pen: its centre is kept
// extent away from each wall, so past kPenHalfWidth the walls cross and the
// model is pinned beyond the pen, out of the camera's view.
bool fitsInPen(float extent);

// The extent as the too-large message writes it: at most two decimals, and
// more only where two would show a refused extent as the limit itself.
std::string extentText(float extent);

// Returns `extent` when it fits in the pen; otherwise prints it on standard
// error and exits with kExitModelTooLarge.
float requireFitsInPen(float extent, const std::string& path);

// The larger of `extent` and the largest absolute coordinate of any vertex of
// `mesh`, in the mesh's own coordinates.
float raiseExtent(float extent, const aiMesh& mesh);

// The file path of the first diffuse texture of scene's first material,
// exactly as the model stores it; empty when the material names none.
std::string queryDiffuseTexturePath();
