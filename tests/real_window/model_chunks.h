// A 3DS file as a tree of chunks, so that tests can cut, empty or mislabel
// parts of tumblebox's model and write it back with consistent lengths.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace model_chunks {

using Bytes = std::vector<std::uint8_t>;

// 3DS chunk ids: a u16 id and a u32 length (little endian, the 6-byte
// header included) before each chunk's body.
constexpr std::uint16_t kMain = 0x4D4D;
constexpr std::uint16_t kEditor = 0x3D3D;
constexpr std::uint16_t kObject = 0x4000;      // a NUL-terminated name, then chunks
constexpr std::uint16_t kTriangleMesh = 0x4100;
constexpr std::uint16_t kVertexList = 0x4110;  // u16 count, then x y z floats
constexpr std::uint16_t kFaceList = 0x4120;    // u16 count, then a b c flags u16s, then chunks
constexpr std::uint16_t kUvList = 0x4140;      // u16 count, then u v floats
constexpr std::uint16_t kMaterial = 0xAFFF;
constexpr std::uint16_t kTextureMap = 0xA200;
constexpr std::uint16_t kMapFileName = 0xA300;  // NUL-terminated file name

struct Chunk {
    std::uint16_t id = 0;
    Bytes body;                  // a container's leading bytes, or a leaf's whole body
    std::vector<Chunk> children;
    // A length to write instead of the true one, to make a chunk lie.
    std::optional<std::uint32_t> declaredLength;

    // The first child with this id, or null.
    Chunk* child(std::uint16_t childId);
    // Removes every child with this id; true if there was one.
    bool removeChild(std::uint16_t childId);
};

// Parses the chunks the editing tests reach into (main, editor, object,
// triangle mesh, face list, material, texture map); every other chunk is a
// leaf kept byte for byte. Returns the top-level chunks.
std::vector<Chunk> parse(const Bytes& file);
Bytes serialise(const std::vector<Chunk>& chunks);

// The chunk reached from the top level through these ids, each the first
// of its kind; null when there is none.
Chunk* find(std::vector<Chunk>& chunks, std::initializer_list<std::uint16_t> path);

// The whole file as bytes; empty when it cannot be read.
Bytes readFile(const std::string& path);
bool writeFile(const std::string& path, const Bytes& bytes);

std::uint16_t readU16(const Bytes& bytes, std::size_t at);
void writeU16(Bytes& bytes, std::size_t at, std::uint16_t value);

}  // namespace model_chunks
