/*
 * Turns collision geometry into two binary forms: a grid file of owners and cells, and a
 * standalone mesh record. For a grid, parseCollisionText or the caller supplies owners,
 * headerAround fits a header to them, buildCollisionGrid adds them to a grid object and
 * writeCollisionGrid dumps it. collisionGridLayout computes where the arrays start in that dump,
 * so the two must change together. writeCollisionMesh stands apart and takes its own description.
 * Bad input is reported by throwing ToolError.
 */
#include "collision/cCollisionGridWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include "archive/cArchiveWriter.h"
#include "collision/DynamicBoneCollision.h"

namespace yoha::tools {

using Grid = Vx::cResourceCollisionGrid;

namespace {

// Copies the value's bytes as they lie in memory, so the type of the argument decides how many
// bytes the file gets, and the byte order is the machine's. That is why callers cast counts to a
// fixed width first.
template <class T>
void put(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Writes the elements only. Where a count is needed, it has to be put before.
template <class T>
void putArray(std::vector<uint8_t>& out, const std::vector<T>& values) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(values.data());
    out.insert(out.end(), bytes, bytes + values.size() * sizeof(T));
}

// Refuses a count that would lose its upper bits in the cast, since a shortened count would put
// every later field out of step.
uint32_t count32(size_t n, const char* what) {
    if (n > UINT32_MAX) throw ToolError(std::string("too many ") + what + " for a grid file");
    return static_cast<uint32_t>(n);
}

}  // namespace

// Lists each side once, however many triangles share it, in the direction and order first met.
// Triangles 0,1,2 and 2,1,3 give 0-1, 1-2, 2-0, 1-3 and 3-2: the side 2-1 is dropped because 1-2
// is already there. One or two indices left over at the end are ignored.
std::vector<uint32_t> triangleEdges(const std::vector<uint32_t>& triangles) {
    std::vector<uint32_t> edges;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = triangles[t + k];
            const uint32_t b = triangles[t + (k + 1) % 3];
            // The set holds the smaller index first so that both directions compare equal, while
            // the output keeps the direction of the triangle.
            if (seen.insert({std::min(a, b), std::max(a, b)}).second) {
                edges.push_back(a);
                edges.push_back(b);
            }
        }
    }
    return edges;
}

Grid::HEADER_T headerAround(const std::vector<CollisionOwnerDesc>& owners, float cellSize, uint8_t plane) {
    Grid::HEADER_T header;
    // Must be set before the loop, because toPlane is called on this header to project the
    // vertices.
    header.mPlane = plane;
    header.mCellSize = cellSize;
    Vx::Vec2 lo(0.0f, 0.0f);
    Vx::Vec2 hi(0.0f, 0.0f);
    bool any = false;
    for (const CollisionOwnerDesc& owner : owners) {
        for (const Vx::Vec3& v : owner.vertices) {
            const Vx::Vec2 p = header.toPlane(v);
            // The first vertex seeds both corners. Starting from 0,0 instead would stretch the box
            // to the origin for geometry far from it. With no vertices the corners stay at 0,0 and
            // the grid becomes one cell.
            if (!any) {
                lo = hi = p;
                any = true;
            }
            lo = Vx::Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vx::Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
    }
    // Rounds up, so with a cell size of 100 an extent of 250 takes 3 cells, and a flat extent of 0
    // still takes 1. The negated test also catches NaN, which 0/0 gives. The cap comes before the
    // cast because converting a float too large for the target type is undefined.
    const auto cells = [&](float extent) {
        const float n = std::ceil(extent / cellSize);
        if (!(n >= 1.0f)) return uint16_t{1};
        return static_cast<uint16_t>(std::min(n, static_cast<float>(Grid::kMaxAxisCells)));
    };
    header.mOriginU = lo.x;
    header.mOriginV = lo.y;
    header.mColumns = cells(hi.x - lo.x);
    header.mRows = cells(hi.y - lo.y);
    // This is the middle of the cells, not of the vertices: from 10 to 260 with cells of 100 there
    // are 3 columns, and the centre is 10 + 150 = 160, not 135.
    header.mCenterU = header.mOriginU + header.mColumns * cellSize * 0.5f;
    header.mCenterV = header.mOriginV + header.mRows * cellSize * 0.5f;
    return header;
}

// An owner's position in the list becomes its 16-bit number, hence the limit of 65536, numbers 0
// to 65535. With deriveEdges set, the owner's own edge list is ignored. The first refused owner
// ends the build, and the partly filled grid is freed.
std::unique_ptr<Grid> buildCollisionGrid(const Grid::HEADER_T& header, const std::vector<CollisionOwnerDesc>& owners) {
    if (owners.size() > size_t{UINT16_MAX} + 1) throw ToolError("more than 65536 owners");
    auto grid = std::make_unique<Grid>(header);
    for (size_t i = 0; i < owners.size(); ++i) {
        const CollisionOwnerDesc& owner = owners[i];
        const std::vector<uint32_t> edges = owner.deriveEdges ? triangleEdges(owner.triangles) : owner.edges;
        if (!grid->addOwner(owner.vertices, owner.triangles, edges, static_cast<uint16_t>(i), nullptr)) {
            throw ToolError("owner " + std::to_string(i) +
                            ": refused (an index past its vertices, a list not in whole triangles or pairs, or more "
                            "than 65535 vertices, triangles or edges)");
        }
    }
    return grid;
}

// Adds up the sizes in the order writeCollisionGrid emits the arrays: 12 bytes for a vertex or
// normal, 4 for an index. With 4 vertices and 2 triangles, the triangle indices start 48 bytes
// after the vertices and the edge indices 24 bytes after that.
CollisionGridLayout collisionGridLayout(const Grid& grid) {
    CollisionGridLayout layout;
    layout.triangleIndices = layout.vertices + grid.getVertices().size() * 12;
    layout.edgeIndices = layout.triangleIndices + grid.getTriangleIndices().size() * 4;
    layout.normals = layout.edgeIndices + grid.getEdgeIndices().size() * 4;
    layout.owners = layout.normals + grid.getNormals().size() * 12;
    layout.cells = layout.owners + grid.getOwners().size() * Grid::kOwnerFileSize;
    return layout;
}

std::vector<uint8_t> writeCollisionGrid(const Grid& grid) {
    std::vector<uint8_t> out;
    put(out, Grid::kVersion);
    put(out, grid.getHeader());
    // Counts are of indices, not of triangles or edges, so two triangles are stored as 6. The
    // normals have no count in the file.
    put(out, count32(grid.getVertices().size(), "vertices"));
    put(out, count32(grid.getTriangleIndices().size(), "triangle indices"));
    put(out, count32(grid.getEdgeIndices().size(), "edge indices"));
    put(out, count32(grid.getOwners().size(), "owners"));
    putArray(out, grid.getVertices());
    putArray(out, grid.getTriangleIndices());
    putArray(out, grid.getEdgeIndices());
    putArray(out, grid.getNormals());
    for (const Grid::OWNER_T& owner : grid.getOwners()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&owner);
        const size_t at = out.size();
        // Takes the length from kOwnerFileSize and not from sizeof, the same constant
        // collisionGridLayout uses to find the cells.
        out.insert(out.end(), bytes, bytes + Grid::kOwnerFileSize);
        // Padding is written as zeros whatever memory held.
        for (const size_t pad : {6u, 14u, 22u}) out[at + pad] = out[at + pad + 1] = 0;
    }
    // The reader takes cell records only when there are vertices.
    if (grid.getVertices().empty()) return out;
    for (const Grid::CELL_T& cell : grid.getCells()) {
        if (cell.mOwners.size() > UINT16_MAX) throw ToolError("a cell holds more than 65535 owners");
        put(out, static_cast<uint16_t>(cell.mOwners.size()));
        // Fills the two bytes after the 16-bit owner count, making the fixed part of a cell 16
        // bytes. The four arrays follow it directly, so cells vary in length and can only be read
        // in sequence.
        put(out, uint16_t{0});
        put(out, count32(cell.mTriangles.size(), "triangles in a cell"));
        put(out, count32(cell.mEdges.size(), "edges in a cell"));
        put(out, count32(cell.mVertices.size(), "vertices in a cell"));
        putArray(out, cell.mOwners);
        putArray(out, cell.mTriangles);
        putArray(out, cell.mEdges);
        putArray(out, cell.mVertices);
    }
    return out;
}

// Reads one item per line into the current owner, and "o" starts the next. There is one owner from
// the start, so empty text gives one empty owner and a leading "o" leaves an empty one in front.
// Vertex indices restart at 0 for each owner. One "e" line makes that owner use only its listed
// edges, while an owner without any has them derived from its triangles.
std::vector<CollisionOwnerDesc> parseCollisionText(const std::string& text) {
    std::vector<CollisionOwnerDesc> owners(1);
    bool explicitEdges = false;
    const auto closeOwner = [&] { owners.back().deriveEdges = !explicitEdges; };
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Cut before parsing, so a comment may follow data on the same line. Blank and comment
        // lines still count towards the line number in errors.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string kind;
        if (!(fields >> kind)) continue;
        const auto fail = [&](const std::string& why) {
            throw ToolError("line " + std::to_string(number) + ": " + why);
        };
        const auto finish = [&] {
            std::string extra;
            if (fields >> extra) fail("unexpected \"" + extra + "\"");
        };
        // Fetched anew for each line, because adding an owner can move the vector's elements.
        CollisionOwnerDesc& owner = owners.back();
        if (kind == "v") {
            float x, y, z;
            if (!(fields >> x >> y >> z) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
                fail("a vertex takes three finite numbers");
            }
            finish();
            owner.vertices.emplace_back(x, y, z);
        } else if (kind == "t" || kind == "e") {
            const int n = kind == "t" ? 3 : 2;
            for (int k = 0; k < n; ++k) {
                long long index;
                // Read as a signed 64-bit number so that -1 is seen as negative and refused, not
                // wrapped to a large index. Only vertices already read count, so they must come
                // before the lines that use them.
                if (!(fields >> index) || index < 0 || static_cast<unsigned long long>(index) >= owner.vertices.size()) {
                    fail(std::string(kind == "t" ? "a triangle" : "an edge") + " takes " + std::to_string(n) +
                         " indices of vertices given before it");
                }
                (kind == "t" ? owner.triangles : owner.edges).push_back(static_cast<uint32_t>(index));
            }
            finish();
            if (kind == "e") explicitEdges = true;
        } else if (kind == "o") {
            finish();
            // Has to run before the new owner is added, since it marks the last one in the list.
            // The flag is reset afterwards for the new owner.
            closeOwner();
            owners.emplace_back();
            explicitEdges = false;
        } else {
            fail("unknown line \"" + kind + "\" (v, t, e, o or #)");
        }
    }
    // The last owner has no "o" after it, so it is closed here.
    closeOwner();
    return owners;
}

// Lays out one block: the record, then vertices, triangles and edges. A box given by the caller is
// used as it is, otherwise it is fitted to the vertices, and with neither the record keeps its
// default box.
std::vector<uint8_t> writeCollisionMesh(const CollisionMeshDesc& desc) {
    using Mesh = Vx::DYNAMIC_BONE_COLLISION_T;
    if (desc.triangles.size() % 3 != 0 || desc.edges.size() % 2 != 0) {
        throw ToolError("a collision mesh takes whole triangles and edges");
    }
    Mesh record;
    record.mNode = desc.node;
    if (desc.hasBox) {
        record.mBoxMin = desc.boxMin;
        record.mBoxMax = desc.boxMax;
    } else if (!desc.vertices.empty()) {
        record.mBoxMin = record.mBoxMax = desc.vertices[0];
        for (const Vx::Vec3& v : desc.vertices) {
            record.mBoxMin = Vx::Vec3(std::min(record.mBoxMin.x, v.x), std::min(record.mBoxMin.y, v.y),
                                      std::min(record.mBoxMin.z, v.z));
            record.mBoxMax = Vx::Vec3(std::max(record.mBoxMax.x, v.x), std::max(record.mBoxMax.y, v.y),
                                      std::max(record.mBoxMax.z, v.z));
        }
    }
    // The arrays follow the record, each starting on an 8-byte boundary.
    const auto align = [](size_t n) { return (n + 7) & ~size_t{7}; };
    const size_t vertexAt = sizeof(Mesh);
    const size_t triangleAt = align(vertexAt + desc.vertices.size() * 12);
    const size_t edgeAt = align(triangleAt + desc.triangles.size() * 2);
    const size_t end = align(edgeAt + desc.edges.size() * 2);
    // An offset counts from the array field itself, not from the start of the block, so the block
    // can be moved whole. A field at byte 40 with data at byte 112 stores 72. An empty array gets
    // length 0 and still a valid position.
    const auto place = [](Mesh::ARRAY_T& array, size_t fieldAt, size_t dataAt, size_t count) {
        array.mOffset = static_cast<int64_t>(dataAt) - static_cast<int64_t>(fieldAt);
        array.mLength = count;
    };
    place(record.mVertices, offsetof(Mesh, mVertices), vertexAt, desc.vertices.size());
    // Lengths are in whole triangles and edges, while the description counts indices: 6 triangle
    // indices give a length of 2.
    place(record.mTriangles, offsetof(Mesh, mTriangles), triangleAt, desc.triangles.size() / 3);
    place(record.mEdges, offsetof(Mesh, mEdges), edgeAt, desc.edges.size() / 2);

    // Zero-filled first, so the gaps left by the alignment have fixed contents.
    std::vector<uint8_t> out(end, 0);
    std::memcpy(out.data(), &record, sizeof(Mesh));
    // The tests for empty are needed because data() of an empty vector may be null, which memcpy
    // does not accept even for zero bytes.
    if (!desc.vertices.empty()) std::memcpy(out.data() + vertexAt, desc.vertices.data(), desc.vertices.size() * 12);
    if (!desc.triangles.empty()) std::memcpy(out.data() + triangleAt, desc.triangles.data(), desc.triangles.size() * 2);
    if (!desc.edges.empty()) std::memcpy(out.data() + edgeAt, desc.edges.data(), desc.edges.size() * 2);
    return out;
}

}  // namespace yoha::tools
