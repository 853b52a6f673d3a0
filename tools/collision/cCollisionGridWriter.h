#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/cResourceCollisionGrid.h"
#include "math/Vector.h"

namespace yoha::tools {

// One owner's geometry: triangle vertex indices and edge index pairs relative to its own
// vertices. With deriveEdges the edges are every distinct side of the triangles instead.
struct CollisionOwnerDesc {
    std::vector<Vx::Vec3> vertices;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> edges;
    bool deriveEdges = true;
};

// Every distinct side of the triangles, once each, in order of first appearance.
std::vector<uint32_t> triangleEdges(const std::vector<uint32_t>& triangles);

// A header whose cells cover every vertex of the owners: the origin at the smallest (u, v),
// ceil(extent / cell size) cells along each axis, at least 1 and at most 2048.
Vx::cResourceCollisionGrid::HEADER_T headerAround(const std::vector<CollisionOwnerDesc>& owners, float cellSize,
                                                  uint8_t plane);

// A grid with the header into which each owner is binned by the program's own addOwner,
// owner i under id i. Throws ToolError when the grid refuses an owner.
std::unique_ptr<Vx::cResourceCollisionGrid> buildCollisionGrid(const Vx::cResourceCollisionGrid::HEADER_T& header,
                                                               const std::vector<CollisionOwnerDesc>& owners);

// The grid as a grid file: version, header, counts, the arrays, the owners' 24-byte records
// and every cell's lists, one after another without alignment. Throws ToolError when a
// count outgrows its field.
std::vector<uint8_t> writeCollisionGrid(const Vx::cResourceCollisionGrid& grid);

// Where the parts of a written file start, for tests that damage one field.
struct CollisionGridLayout {
    size_t counts = 32;
    size_t vertices = 48;
    size_t triangleIndices = 0;
    size_t edgeIndices = 0;
    size_t normals = 0;
    size_t owners = 0;
    size_t cells = 0;  // the first cell record
};
CollisionGridLayout collisionGridLayout(const Vx::cResourceCollisionGrid& grid);

// The plain text that yoha-col reads: "v X Y Z" adds a vertex, "t A B C" a triangle and
// "e A B" an edge, with indices counted from 0 within the current owner; "o" starts the next
// owner. Owners without "e" lines get the sides of their triangles. '#' starts a comment.
// Throws ToolError naming the line on anything else.
std::vector<CollisionOwnerDesc> parseCollisionText(const std::string& text);

// An indexed collision mesh record of a model image (144 bytes) followed by its vertex,
// triangle and edge arrays, reached through self-relative offsets. Without a box the
// vertices' bounds are written.
struct CollisionMeshDesc {
    uint32_t node = 0;
    std::vector<Vx::Vec3> vertices;
    std::vector<uint16_t> triangles;  // three per triangle
    std::vector<uint16_t> edges;      // two per edge
    bool hasBox = false;
    Vx::Vec3 boxMin;
    Vx::Vec3 boxMax;
};
// The image starts with the record; keep it in storage aligned to 8 bytes to use it in place.
std::vector<uint8_t> writeCollisionMesh(const CollisionMeshDesc& desc);

}  // namespace yoha::tools
