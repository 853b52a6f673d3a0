/*
 * Serialises a list of belts into one byte vector and makes small synthetic belts to feed it.
 * writeBolbPoint lays down the file header, then appends record header, vertices and indices for
 * each belt in turn, so a record's place follows from the sizes before it. A size that fails a
 * check throws, and the partial output is dropped.
 */
#include "table/cBolbPointWriter.h"

#include <limits>
#include <stdexcept>

namespace yoha::tools {

namespace {

void putU16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> writeBolbPoint(const std::vector<BolbBelt>& belts, uint16_t firstOffset) {
    if (belts.size() > std::numeric_limits<uint16_t>::max()) throw std::invalid_argument("too many belts");
    if (firstOffset < 4) throw std::invalid_argument("the first record overlaps the file header");
    std::vector<uint8_t> out(firstOffset, 0);
    putU16(out, 0, static_cast<uint16_t>(belts.size()));
    putU16(out, 2, firstOffset);
    for (const BolbBelt& belt : belts) {
        if (belt.mVertices.size() % kBolbVertexSize != 0)
            throw std::invalid_argument("vertices not 60-byte records");
        const size_t vertexCount = belt.mVertices.size() / kBolbVertexSize;
        if (vertexCount > std::numeric_limits<uint16_t>::max())
            throw std::invalid_argument("too many vertices");
        if (belt.mIndices.size() > std::numeric_limits<uint32_t>::max())
            throw std::invalid_argument("too many indices");
        if (belt.mHeaderSize < 10) throw std::invalid_argument("record header shorter than 10 bytes");
        // An offset is kept rather than a pointer because the resize below may move the buffer.
        // With firstOffset 4, a belt of 1 vertex and 3 indices takes 10 + 60 + 6 = 76 bytes, so
        // the next record starts at 80.
        const size_t record = out.size();
        out.resize(record + belt.mHeaderSize, 0);
        putU16(out, record, belt.mId);
        putU16(out, record + 2, static_cast<uint16_t>(vertexCount));
        putU32(out, record + 4, static_cast<uint32_t>(belt.mIndices.size()));
        putU16(out, record + 8, belt.mHeaderSize);
        out.insert(out.end(), belt.mVertices.begin(), belt.mVertices.end());
        for (const uint16_t index : belt.mIndices) {
            out.push_back(static_cast<uint8_t>(index));
            out.push_back(static_cast<uint8_t>(index >> 8));
        }
    }
    return out;
}

BolbBelt makeBolbBelt(uint16_t id, uint16_t vertexCount, uint32_t indexCount, uint8_t seed) {
    BolbBelt belt;
    belt.mId = id;
    belt.mVertices.resize(static_cast<size_t>(vertexCount) * kBolbVertexSize);
    // The cast wraps at 256: with seed 250, byte 6 is 0.
    for (size_t i = 0; i < belt.mVertices.size(); ++i) belt.mVertices[i] = static_cast<uint8_t>(seed + i);
    belt.mIndices.resize(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i) {
        // Each group of three starts one vertex later: i = 0 to 5 gives 0, 1, 2, 1, 2, 3 when
        // there are at least 4 vertices. The zero test avoids a modulo by zero.
        belt.mIndices[i] = static_cast<uint16_t>(vertexCount == 0 ? 0 : (i / 3 + i % 3) % vertexCount);
    }
    return belt;
}

}  // namespace yoha::tools
