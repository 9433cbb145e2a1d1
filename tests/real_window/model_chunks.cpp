// Reads, edits and writes back the chunk tree of a 3DS file for tumblebox's
// bad-model tests.
#include "model_chunks.h"
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace model_chunks {
namespace {
// A chunk header is a u16 id and then a u32 length, and that length counts these six bytes as well
// as the content.
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kFaceBytes = 8;  // three corner indices and the flags, u16 each

// Low byte first. Each byte is widened before its shift, so a top byte of 0x80 or more never lands
// in the sign bit of an int. The caller must make sure four bytes remain at `at`.
std::uint32_t readU32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

void appendU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void appendU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Only the bodies of these ids are searched for children; any other chunk keeps its whole body as
// plain bytes, so it is written back as it was read.
bool isContainer(std::uint16_t id) {
    switch (id) {
    case kMain: case kEditor: case kObject: case kTriangleMesh: case kFaceList: case kMaterial: case kTextureMap:
        return true;
    default:
        return false;
    }
}

// The bytes of a container's body before its first child.
std::size_t leadingBytes(std::uint16_t id, const Bytes& file, std::size_t body, std::size_t end) {
    // The name and its terminating zero come first: "Box" takes 4 bytes. With no zero before
    // `end`, the + 1 would step one past the body, hence the min.
    if (id == kObject) {
        const auto name = std::find(file.begin() + static_cast<std::ptrdiff_t>(body),
                                    file.begin() + static_cast<std::ptrdiff_t>(end), 0);
        return std::min<std::size_t>(static_cast<std::size_t>(name - file.begin()) + 1 - body, end - body);
    }
    // A u16 count, then the faces: 12 faces give 2 + 8 * 12 = 98 bytes, cut to the body if the
    // count claims more.
    if (id == kFaceList && end - body >= 2) {
        return std::min(2 + kFaceBytes * readU16(file, body), end - body);
    }
    return 0;
}

// Calls itself for the children of containers. A tail too short for a header ends the loop and is
// dropped.
std::vector<Chunk> parseRange(const Bytes& file, std::size_t at, std::size_t end) {
    std::vector<Chunk> chunks;
    while (at + kHeaderBytes <= end) {
        Chunk chunk;
        chunk.id = readU16(file, at);
        const std::size_t length = readU32(file, at + 2);
        // A length below 6, even 0, still moves on by a whole header, so the loop always ends; one
        // that runs too far is cut at the parent's end.
        const std::size_t chunkEnd = std::min(end, at + std::max(length, kHeaderBytes));
        const std::size_t body = at + kHeaderBytes;
        const std::size_t lead = isContainer(chunk.id) ? leadingBytes(chunk.id, file, body, chunkEnd) : chunkEnd - body;
        chunk.body.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                          file.begin() + static_cast<std::ptrdiff_t>(body + lead));
        if (isContainer(chunk.id)) chunk.children = parseRange(file, body + lead, chunkEnd);
        chunks.push_back(std::move(chunk));
        at = chunkEnd;
    }
    return chunks;
}

// Children are written first, because the length in front of them depends on their size.
void serialiseInto(const Chunk& chunk, Bytes& out) {
    Bytes content = chunk.body;
    for (const Chunk& child : chunk.children) serialiseInto(child, content);
    appendU16(out, chunk.id);
    // A declared length replaces only the number in the header; the content still goes out whole.
    // Otherwise 10 bytes of content give 16.
    appendU32(out, chunk.declaredLength.value_or(static_cast<std::uint32_t>(kHeaderBytes + content.size())));
    out.insert(out.end(), content.begin(), content.end());
}
}  // namespace

Chunk* Chunk::child(std::uint16_t childId) {
    for (Chunk& c : children) {
        if (c.id == childId) return &c;
    }
    return nullptr;
}

// Removes every direct child with this id, not just the first, and tells whether there was one.
bool Chunk::removeChild(std::uint16_t childId) {
    const auto before = children.size();
    children.erase(std::remove_if(children.begin(), children.end(), [&](const Chunk& c) { return c.id == childId; }),
                   children.end());
    return children.size() != before;
}

std::vector<Chunk> parse(const Bytes& file) { return parseRange(file, 0, file.size()); }

Bytes serialise(const std::vector<Chunk>& chunks) {
    Bytes out;
    for (const Chunk& chunk : chunks) serialiseInto(chunk, out);
    return out;
}

// Takes the first match at each level and never goes back to try a later sibling. An empty path
// gives null. The pointer leads into the tree's own vectors, so adding or removing chunks there
// can invalidate it.
Chunk* find(std::vector<Chunk>& chunks, std::initializer_list<std::uint16_t> path) {
    std::vector<Chunk>* level = &chunks;
    Chunk* found = nullptr;
    for (std::uint16_t id : path) {
        const auto it = std::find_if(level->begin(), level->end(), [&](const Chunk& c) { return c.id == id; });
        if (it == level->end()) return nullptr;
        found = &*it;
        level = &found->children;
    }
    return found;
}

Bytes readFile(const std::string& path) {
    // The leading :: picks the global helper; without it this function would call itself.
    const std::string text = ::readFile(path);
    return Bytes(text.begin(), text.end());
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

std::uint16_t readU16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Overwrites two existing bytes, low byte first, and never grows the buffer: `at` + 1 must already
// be inside it.
void writeU16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace model_chunks
