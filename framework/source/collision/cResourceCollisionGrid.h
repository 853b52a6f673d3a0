#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "collision/Aabb.h"
#include "file/iResource.h"
#include "math/Color.h"
#include "math/Vector.h"
#include "system/Object.h"

namespace Vx {

class cCollisionGridBounds;

// A stage's collision geometry: a triangle soup (with its edges and vertices) binned into a
// uniform 2D grid of square cells. Cell (column c, row r) is element r x columns + c of the
// cell array, rows one after another. A cell is named by a packed 32-bit value: the column in
// the low 16 bits, the row in the high 16 bits.
//
// Geometry belongs to numbered owners; a cell lists the owners present in it, and an item's
// owner is the first listed owner whose vertex range holds the item's (first) vertex. Each
// owner may carry an opaque object that the queries return or filter by.
//
// No lock: queries only read, and whoever owns a grid that changes (a clone or a grid built
// from a header) must not change it while another thread queries it.
class cResourceCollisionGrid : public iResource {
public:
    static constexpr uint32_t kVersion = 18020100u;
    // The distance of a ray result that hit nothing.
    static constexpr float kNoHit = 3.4028235e38f;
    // Headers asking for more cells are refused; computed headers keep each axis within
    // 1..kMaxAxisCells.
    static constexpr uint32_t kMaxAxisCells = 2048;
    static constexpr uint32_t kMaxCells = kMaxAxisCells * kMaxAxisCells;
    static constexpr float kDefaultCellSize = 250.0f;
    static constexpr uint32_t kDrawColor = 0xFF808080u;

    enum Plane : uint8_t {
        PLANE_XY = 0,  // columns along x, rows along y
        PLANE_XZ = 1,  // columns along x, rows along z
    };

    // The grid's header as a grid file stores it (28 bytes).
    struct HEADER_T {
        // Which world axes u and v are; any other value maps every point to cell (0, 0).
        uint8_t mPlane = PLANE_XY;
        uint8_t mReserved[3] = {};
        // Side of a square cell in world units.
        float mCellSize = kDefaultCellSize;
        uint16_t mColumns = 0;
        uint16_t mRows = 0;
        // The corner of cell (0, 0), where u and v are smallest.
        float mOriginU = 0.0f;
        float mOriginV = 0.0f;
        // The grid's middle, origin + count x cell size / 2 along each axis; not used by the
        // queries.
        float mCenterU = 0.0f;
        float mCenterV = 0.0f;

        // The header of a stage without a grid file, from the stage's whole range: plane XZ on
        // stages that move in 3D, XY otherwise; trunc(extent / cell size) cells along each axis,
        // and 1 where that is below 2 (a NaN or huge extent gives 1 or 2048, never a wrapped
        // 16-bit count).
        static HEADER_T compute(const Vec3& rangeMin, const Vec3& rangeMax, bool b3DMove,
                                float cellSize = kDefaultCellSize);

        // (u, v) of a world point: (x, y) on plane XY, (x, z) otherwise.
        Vec2 toPlane(const Vec3& p) const { return mPlane == PLANE_XY ? Vec2(p.x, p.y) : Vec2(p.x, p.z); }

        // The cells of two points (u, v) of the grid plane, each clamped into the grid: callers
        // pass the smallest and the largest corner of a rectangle and visit rows from the first
        // cell's row to the second's and, in each row, columns from the first cell's column to
        // the second's, bounds included. Points are neither ordered nor reported when outside;
        // a NaN coordinate gives index 0, and a plane selector other than XY and XZ gives cell
        // 0 for every point. A header without cells writes cell 0 for both and answers false:
        // there is nothing to visit.
        bool getCellRange(const Vec2& first, const Vec2& second, uint32_t* firstCell, uint32_t* secondCell) const;

        bool hasCells() const { return mColumns != 0 && mRows != 0; }
    };
    static_assert(sizeof(HEADER_T) == 28);

    // One owner's ranges in the shared arrays. The file stores the first 24 bytes.
    struct OWNER_T {
        uint32_t mFirstVertex = 0;
        uint16_t mVertexCount = 0;
        uint16_t mPad0 = 0;
        uint32_t mFirstTriangle = 0;  // a triangle number, not an index position
        uint16_t mTriangleCount = 0;
        uint16_t mPad1 = 0;
        // Position in the edge index array: edge k uses positions first + 2k and first + 2k + 1.
        uint32_t mFirstEdge = 0;
        uint16_t mEdgeCount = 0;
        uint16_t mPad2 = 0;
        void* mpObject = nullptr;
        // False for the gap records below an owner id that was added.
        bool mbPresent = false;
    };
    static constexpr size_t kOwnerFileSize = 24;

    // What one cell holds: the owners present in it and the numbers of its triangles, edge
    // entries (positions p of edges running from index p to index p + 1) and vertices.
    struct CELL_T {
        std::vector<uint16_t> mOwners;
        std::vector<uint32_t> mTriangles;
        std::vector<uint32_t> mEdges;
        std::vector<uint32_t> mVertices;
    };

    // A ray; distances are multiples of the direction.
    struct RAY_T {
        Vec3 mOrigin;
        Vec3 mDirection;
    };

    struct RAY_QUERY_T {
        RAY_T mRay;
        float mLength = 0.0f;
        // Owner objects whose triangles the ray passes through; empty when none.
        std::span<void* const> mIgnore;
    };

    // The hit record shared by the grid, the stage's ray casts and the model ray tests.
    struct RAY_RESULT_T {
        Vec3 mPosition;
        float mDistance = kNoHit;
        Vec3 mVertices[3];
        Vec3 mNormal;
        void* mpObject = nullptr;  // null when nothing was hit or the owner has none
    };

    struct BOX_QUERY_T {
        Aabb mBox;
        Vec3 mDirection;
        std::span<void* const> mIgnore;
    };

    // An upright capsule (world up is +y): centre, half length of the straight part, radius.
    struct CAPSULE_T {
        Vec3 mCenter;
        float mHalfLength = 0.0f;
        float mRadius = 0.0f;
    };

    struct CAPSULE_QUERY_T {
        CAPSULE_T mCapsule;
        Vec3 mDirection;  // the movement direction, unit length
        std::span<void* const> mIgnore;
        bool mbKeepDepth = false;  // pushes never change z
    };

    struct PUSH_RESULT_T {
        Vec3 mPush;
        // When given, every pushing item's owner object is appended (repeats kept).
        std::vector<void*>* mpTouched = nullptr;
    };

    // The grid's debug draw record. Nothing draws it yet.
    class cDrawObject : public Object {
    public:
        cResourceCollisionGrid* mpGrid = nullptr;
        Color mColor{kDrawColor};
    };

    static constexpr uint32_t packCell(uint32_t column, uint32_t row) {
        return (row << 16) | (column & 0xFFFFu);
    }
    static constexpr uint32_t cellColumn(uint32_t cell) { return cell & 0xFFFFu; }
    static constexpr uint32_t cellRow(uint32_t cell) { return cell >> 16; }

    // A grid read from a file image. A wrong version or a damaged image logs a warning naming
    // the file and leaves the empty grid (no cells, no geometry); getReadError() says why.
    cResourceCollisionGrid(const uint8_t* image, size_t size, const char* fileName = "");
    // An empty grid: the header and columns x rows empty cells.
    explicit cResourceCollisionGrid(const HEADER_T& header);
    ~cResourceCollisionGrid() override;
    cResourceCollisionGrid(const cResourceCollisionGrid&) = delete;
    cResourceCollisionGrid& operator=(const cResourceCollisionGrid&) = delete;

    // A deep copy the caller owns: header, arrays, owners, cell lists and draw colour; like a
    // grid built from a header it starts hidden.
    cResourceCollisionGrid* clone() const;

    // The same cell range as HEADER_T::getCellRange.
    bool getCellRange(const Vec2& first, const Vec2& second, uint32_t* firstCell, uint32_t* secondCell) const {
        return mHeader.getCellRange(first, second, firstCell, secondCell);
    }
    // Every cell from the first to the last row and, within a row, from the first to the
    // last column of the rectangle (min, max) of the grid plane. Cells handed out to change
    // stop the passing over cells by their bounds, as getCell does.
    std::vector<CELL_T*> collectCells(const Vec2& min, const Vec2& max);

    // Appends an owner's geometry (triangle indices and edge index pairs relative to the given
    // vertices) and bins it. Refused with an error line, changing nothing, when an index is not
    // below the vertex count, a list is not whole triangles or pairs, or a count outgrows its
    // 16-bit field.
    bool addOwner(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                  std::span<const uint32_t> edges, uint16_t ownerId, void* object);
    // Moves owner ownerId's vertices: unbins it from the cells under its previous bounds, then
    // bins every vertex, edge and triangle again with fresh normals. A vertex count other than
    // the registered one, or an owner never added, is an error line and no change.
    bool updateOwner(std::span<const Vec3> vertices, uint16_t ownerId, const Aabb& previousBounds);
    // Removes the owner's triangles, edges and vertices, then the owner, from every cell under
    // the box. Geometry outside the box stays binned.
    bool removeOwnerFromCells(uint16_t ownerId, const Aabb& box);

    // The nearest front-facing triangle along the ray within the query's length.
    RAY_RESULT_T raycast(const RAY_QUERY_T& query) const;
    // The owner object of the first triangle facing against the direction (or sideways) that
    // overlaps the box; null when none does, or when that triangle's owner has no object.
    void* findOverlappingObject(const BOX_QUERY_T& query) const;
    // Pushes the capsule out of the triangles, edges and vertices near it; result.mPush starts
    // from zero.
    void pushCapsule(const CAPSULE_QUERY_T& query, PUSH_RESULT_T* result) const;
    PUSH_RESULT_T pushCapsule(const CAPSULE_QUERY_T& query) const {
        PUSH_RESULT_T result;
        pushCapsule(query, &result);
        return result;
    }

    // The owner id of a cell's item by its vertex (see the class comment); -1 when none.
    int32_t findOwner(const CELL_T& cell, uint32_t vertex) const;

    const HEADER_T& getHeader() const { return mHeader; }
    bool hasCells() const { return mHeader.hasCells(); }
    // A cell to change by hand: from then on the grid no longer passes over cells by their
    // bounds, which such changes would leave behind.
    CELL_T& getCell(uint32_t column, uint32_t row);
    const CELL_T& getCell(uint32_t column, uint32_t row) const { return mCells[row * mHeader.mColumns + column]; }
    const std::vector<CELL_T>& getCells() const { return mCells; }
    const std::vector<Vec3>& getVertices() const { return mVertices; }
    const std::vector<uint32_t>& getTriangleIndices() const { return mIndices; }
    const std::vector<uint32_t>& getEdgeIndices() const { return mEdges; }
    const std::vector<Vec3>& getNormals() const { return mNormals; }
    const std::vector<OWNER_T>& getOwners() const { return mOwners; }
    uint32_t getTriangleCount() const { return static_cast<uint32_t>(mNormals.size()); }
    const cDrawObject& getDrawObject() const { return mDrawObject; }
    cDrawObject& getDrawObject() { return mDrawObject; }
    bool isVisible() const { return mbVisible != 0; }
    // Why the file image was refused; empty when it was read (or the grid was not read).
    const std::string& getReadError() const { return mReadError; }
    // The boxes around each cell's items that let queries pass over whole cells; every change
    // of the cell lists or the vertices keeps them.
    const cCollisionGridBounds& getCellBounds() const;

private:
    cResourceCollisionGrid();
    bool read(const uint8_t* image, size_t size);
    void clear();

    void binVertex(uint32_t vertex, uint16_t ownerId);
    void binEdge(uint32_t position, uint16_t ownerId);
    // Computes the triangle's normal (appended for a new triangle, replaced otherwise).
    void binTriangle(uint32_t triangle, uint16_t ownerId);
    // Adds the owner to the cell's owner list unless listed.
    static void addCellOwner(CELL_T& cell, uint16_t ownerId);
    bool isIgnored(const CELL_T& cell, uint32_t vertex, std::span<void* const> ignore) const;
    void* ownerObject(const CELL_T& cell, uint32_t vertex) const;

    // Visits the cells covered by the rectangle (min, max); nothing for a grid without cells.
    template <class F>
    void forCells(const Vec2& min, const Vec2& max, F&& visit) const;
    template <class F>
    void forCellsMutable(const Vec2& min, const Vec2& max, F&& visit);

    HEADER_T mHeader;
    std::vector<Vec3> mVertices;
    std::vector<uint32_t> mIndices;  // three per triangle
    std::vector<uint32_t> mEdges;    // two per edge
    std::vector<Vec3> mNormals;      // one per triangle
    std::vector<OWNER_T> mOwners;
    std::vector<CELL_T> mCells;
    cDrawObject mDrawObject;
    uint8_t mbVisible = 0;  // set for grids read from a file
    std::string mReadError;
    std::unique_ptr<cCollisionGridBounds> mpCellBounds;
};

// The push primitives of the capsule push-out. Each moves the position *base by what keeps
// the moving shape (a segment or a sphere at a fixed offset from *base) out of the geometry,
// and answers whether it moved. Triangles come with their edges E0 = T1 - T0, E1 = T2 - T1,
// E2 = T0 - T2 and normal n.

// The segment base + s0 -> base + s1 crossing the triangle from behind to its front: base moves
// along the segment until its start lies on the triangle's plane.
bool pushSegmentThroughTriangle(Vec3* base, const Vec3& s0, const Vec3& s1, const Vec3 triangle[3],
                                const Vec3 edges[3], const Vec3& normal);
// The sphere (base + offset, radius) in front of the face within the radius, over its inside:
// moved to the radius. constraint · normal < 0 leaves it alone.
bool pushSphereFromFace(Vec3* base, const Vec3& offset, float radius, const Vec3& constraint,
                        const Vec3 triangle[3], const Vec3 edges[3], const Vec3& normal);
// The sphere within the radius of the edge (start, start + edge), beside its span.
bool pushSphereFromEdge(Vec3* base, const Vec3& offset, float radius, const Vec3& start, const Vec3& edge);
// The sphere within the radius of the point.
bool pushSphereFromVertex(Vec3* base, const Vec3& offset, float radius, const Vec3& point);

}  // namespace Vx
