/*
 * Parses a binary belt file into a list of belts, each with an id, raw vertex bytes and 16-bit
 * indices, and finds belts by id. The constructor walks the records front to back, checks each one
 * against the file size before copying from it, and stores the list in the member only after the
 * last record has passed. The build callback hands the loaded buffer to that constructor and then
 * releases it, which works because the belts hold copies and no pointers into the buffer.
 */
#include "file/cResourceBolbPoint.h"

#include <algorithm>

#include "file/cFileContents.h"
#include "system/sLogger.h"

namespace {

uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

cResourceBolbPoint::cResourceBolbPoint(const uint8_t* data, size_t size) {
    if (!data || size < 4) {
        VX_WARNING("cResourceBolbPoint: File too short (%zu bytes)", size);
        return;
    }
    const uint32_t count = readU16(data);
    // Offsets are kept in 64 bits because an index count near the 32-bit limit doubles to about 8
    // GB, which would wrap a 32-bit sum and slip past the size checks.
    uint64_t at = readU16(data + 2);
    std::vector<BELT_T> belts;
    // The count is only a claim of the file, so the reserve is capped: 65535 records in a 100-byte
    // file reserve 10 entries.
    belts.reserve(std::min<size_t>(count, size / kRecordHeaderSize));
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kRecordHeaderSize > size) {
            VX_WARNING("cResourceBolbPoint: Record %u header past the end (offset %llu, size %zu)", i,
                       static_cast<unsigned long long>(at), size);
            return;
        }
        const uint8_t* record = data + at;
        BELT_T belt;
        belt.mId = readU16(record);
        const uint64_t vertexBytes = static_cast<uint64_t>(readU16(record + 2)) * kVertexSize;
        const uint64_t indexBytes = static_cast<uint64_t>(readU32(record + 4)) * 2;
        const uint64_t vertices = at + readU16(record + 8);
        if (vertices + vertexBytes + indexBytes > size) {
            VX_WARNING("cResourceBolbPoint: Record %u data past the end (offset %llu, size %zu)", i,
                       static_cast<unsigned long long>(at), size);
            return;
        }
        belt.mVertices.assign(data + vertices, data + vertices + vertexBytes);
        belt.mIndices.resize(static_cast<size_t>(indexBytes / 2));
        const uint8_t* indices = data + vertices + vertexBytes;
        for (size_t k = 0; k < belt.mIndices.size(); ++k) belt.mIndices[k] = readU16(indices + 2 * k);
        belts.push_back(std::move(belt));
        // For a record at 4 with header size 10, 2 vertices and 3 indices, the vertices start at
        // 14, the indices at 134 and the next record at 140.
        at = vertices + vertexBytes + indexBytes;
    }
    mBelts = std::move(belts);
    mbLoaded = 1;
}

const cResourceBolbPoint::BELT_T* cResourceBolbPoint::findBelt(uint16_t id) const {
    for (const BELT_T& belt : mBelts) {
        if (belt.mId == id) return &belt;
    }
    return nullptr;
}

void cFileReadCbBolbPoint::build(Vx::cFileContents& entry) const {
    entry.setResource(new cResourceBolbPoint(entry.getBuffer(), static_cast<size_t>(entry.getSize())));
    entry.releaseBuffer();
}
