#pragma once
#include <cstdint>
#include <vector>

namespace yoha::tools {

// One layer belt of a layer-belt point file: its id, its vertices (60 bytes each, as the
// stage renderer lays them out) and its indices.
struct BolbBelt {
    uint16_t mId = 0;
    std::vector<uint8_t> mVertices;  // a multiple of kBolbVertexSize bytes
    std::vector<uint16_t> mIndices;
    // Bytes from the record's start to its vertices; at least the 10 of the record header,
    // more leaves a gap of zeros.
    uint16_t mHeaderSize = 10;
};

inline constexpr uint32_t kBolbVertexSize = 60;

// A layer-belt point file (little endian): the record count, the offset of the first record
// (firstOffset, at least 4; more leaves zeros after the file header), then the records one
// after another. Throws std::invalid_argument for sizes the format cannot hold.
std::vector<uint8_t> writeBolbPoint(const std::vector<BolbBelt>& belts, uint16_t firstOffset = 4);

// A belt of count vertices whose bytes count up from seed, with a triangle-strip-like
// index list over them: small, recognisable fixtures.
BolbBelt makeBolbBelt(uint16_t id, uint16_t vertexCount, uint32_t indexCount, uint8_t seed = 0);

}  // namespace yoha::tools
