#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace yoha::tools {

// Expands the shape members of a model description (the JSON that yoha-mdl builds) into plain
// vertices and indices, so sample models need no hand-written vertex lists. In a mesh object:
//   "grid": {"cells": [NX, NZ], "size": [SX, SZ], "origin": [X, Z] (the grid's centre, default 0),
//            "waves": [[AMPLITUDE, PERIOD_X, PERIOD_Z, PHASE], ...] (heights added up),
//            "flat": [[X0, Z0, X1, Z1, HEIGHT], ...] (points inside are levelled to the height),
//            "low": [R, G, B], "high": [R, G, B] (colour by height, 0-255)}
//   "boxes": [{"min": [X, Y, Z], "max": [X, Y, Z], "color": [R, G, B]}, ...]
// Either gives a triangle list of format 6 (position, normal, colour), each face shaded from a
// fixed sun into its colour, so the model reads as solid under any shader.
// A mesh keeps its other members; its "vertices", "indices" and "format" are replaced.
// Throws std::runtime_error naming the member for a shape that cannot be made (more than
// 65536 vertices, a member of the wrong type).
std::string expandMeshShapes(const std::string& description);

// The triangles of every mesh of an expanded description, one list per mesh: positions (the
// first three numbers of each vertex, in the mesh's own space) and indices three by three.
struct ShapeTriangles {
    std::vector<std::array<float, 3>> mPositions;
    std::vector<uint32_t> mIndices;
};
std::vector<ShapeTriangles> meshTriangles(const std::string& expandedDescription);

}  // namespace yoha::tools
