#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "collision/cCollisionGridWriter.h"
#include "collision/cResourceCollisionGrid.h"

namespace yoha::test {

using Grid = Vx::cResourceCollisionGrid;
using yoha::tools::CollisionOwnerDesc;

inline Grid::HEADER_T gridHeader(uint8_t plane, uint16_t columns, uint16_t rows, float cellSize, float originU,
                                 float originV) {
    Grid::HEADER_T h;
    h.mPlane = plane;
    h.mCellSize = cellSize;
    h.mColumns = columns;
    h.mRows = rows;
    h.mOriginU = originU;
    h.mOriginV = originV;
    h.mCenterU = originU + columns * cellSize * 0.5f;
    h.mCenterV = originV + rows * cellSize * 0.5f;
    return h;
}

// A square floor at height y facing up (+y), x and z from lo to hi, as two triangles.
inline CollisionOwnerDesc floorQuad(float y, float lo, float hi) {
    CollisionOwnerDesc owner;
    owner.vertices = {{lo, y, lo}, {lo, y, hi}, {hi, y, lo}, {hi, y, hi}};
    owner.triangles = {0, 1, 2, 2, 1, 3};
    return owner;
}

// The same owner with its triangles' windings reversed (facing down).
inline CollisionOwnerDesc flipped(CollisionOwnerDesc owner) {
    for (size_t t = 0; t + 2 < owner.triangles.size(); t += 3) std::swap(owner.triangles[t + 1], owner.triangles[t + 2]);
    return owner;
}

// Adds owner i of the list under id i, edges derived from the triangles.
inline void addOwners(Grid& grid, const std::vector<CollisionOwnerDesc>& owners,
                      const std::vector<void*>& objects = {}) {
    for (size_t i = 0; i < owners.size(); ++i) {
        ASSERT_TRUE(grid.addOwner(owners[i].vertices, owners[i].triangles,
                                  yoha::tools::triangleEdges(owners[i].triangles), static_cast<uint16_t>(i),
                                  i < objects.size() ? objects[i] : nullptr));
    }
}

inline std::unique_ptr<Grid> gridOf(const std::vector<uint8_t>& bytes, const char* name = "test.col") {
    return std::make_unique<Grid>(bytes.data(), bytes.size(), name);
}

// Every cell list of a grid, for comparisons.
inline bool sameCells(const Grid& a, const Grid& b) {
    if (a.getCells().size() != b.getCells().size()) return false;
    for (size_t i = 0; i < a.getCells().size(); ++i) {
        const Grid::CELL_T& x = a.getCells()[i];
        const Grid::CELL_T& y = b.getCells()[i];
        if (x.mOwners != y.mOwners || x.mTriangles != y.mTriangles || x.mEdges != y.mEdges ||
            x.mVertices != y.mVertices) {
            return false;
        }
    }
    return true;
}

inline bool sameGeometry(const Grid& a, const Grid& b) {
    const auto bytesEqual = [](const auto& x, const auto& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
    };
    return std::memcmp(&a.getHeader(), &b.getHeader(), sizeof(Grid::HEADER_T)) == 0 &&
           bytesEqual(a.getVertices(), b.getVertices()) && a.getTriangleIndices() == b.getTriangleIndices() &&
           a.getEdgeIndices() == b.getEdgeIndices() && bytesEqual(a.getNormals(), b.getNormals()) &&
           a.getOwners().size() == b.getOwners().size() && sameCells(a, b);
}

inline Grid::RAY_QUERY_T rayQuery(const Vx::Vec3& origin, const Vx::Vec3& direction, float length) {
    Grid::RAY_QUERY_T query;
    query.mRay.mOrigin = origin;
    query.mRay.mDirection = direction;
    query.mLength = length;
    return query;
}

}  // namespace yoha::test
