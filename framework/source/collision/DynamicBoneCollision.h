#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "math/Matrix.h"
#include "math/Vector.h"

namespace Vx {

// A model's indexed collision mesh as the model's memory image holds it (144 bytes). Each
// array is a self-relative record: a signed 64-bit offset counted from the record's own
// address, then a 64-bit length word whose low 32 bits count the elements. The model loader
// checks the arrays (offsets, count x element size, vertex numbers below the vertex count)
// when it reads the image, so the readers below trust them.
struct DYNAMIC_BONE_COLLISION_T {
    struct ARRAY_T {
        int64_t mOffset = 0;
        uint64_t mLength = 0;

        uint32_t count() const { return static_cast<uint32_t>(mLength); }
        const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(this) + mOffset; }
    };

    uint8_t mReserved0[16] = {};
    uint32_t mNode = 0;  // the node whose space the vertices are in
    uint32_t mReserved1 = 0;
    ARRAY_T mVertices;   // three floats each
    ARRAY_T mTriangles;  // three unsigned 16-bit vertex numbers each
    ARRAY_T mEdges;      // two unsigned 16-bit vertex numbers each
    uint8_t mReserved2[16] = {};
    Vec3 mBoxMin;
    Vec3 mBoxMax;
    uint8_t mReserved3[32] = {};

    uint32_t getVertexCount() const { return mVertices.count(); }
    uint32_t getTriangleCount() const { return mTriangles.count(); }
    uint32_t getEdgeCount() const { return mEdges.count(); }
    // Element reads copy, so the arrays need no alignment.
    Vec3 getVertex(uint32_t i) const {
        Vec3 v;
        std::memcpy(&v, mVertices.data() + size_t{i} * 12, 12);
        return v;
    }
    void getTriangle(uint32_t i, uint16_t out[3]) const { std::memcpy(out, mTriangles.data() + size_t{i} * 6, 6); }
    void getEdge(uint32_t i, uint16_t out[2]) const { std::memcpy(out, mEdges.data() + size_t{i} * 4, 4); }
};
static_assert(sizeof(DYNAMIC_BONE_COLLISION_T) == 144);
static_assert(offsetof(DYNAMIC_BONE_COLLISION_T, mNode) == 16);
static_assert(offsetof(DYNAMIC_BONE_COLLISION_T, mVertices) == 24);
static_assert(offsetof(DYNAMIC_BONE_COLLISION_T, mTriangles) == 40);
static_assert(offsetof(DYNAMIC_BONE_COLLISION_T, mEdges) == 56);
static_assert(offsetof(DYNAMIC_BONE_COLLISION_T, mBoxMin) == 88);
static_assert(offsetof(DYNAMIC_BONE_COLLISION_T, mBoxMax) == 100);

// What the model ray tests and push-out read of a model's node record: the node's
// local-to-world matrix and, after it, its world-to-local matrix.
struct MODEL_NODE_T {
    Matrix mLocalToWorld;
    Matrix mWorldToLocal;
};

}  // namespace Vx
