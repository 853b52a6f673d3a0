#pragma once
#include <cstdint>
#include <vector>

#include "file/iResource.h"
#include "math/Vector.h"

namespace Vx {

// A stage's collision geometry binned into a uniform 2D grid of square cells. Cell
// (column c, row r) is element r x columns + c of the cell array, rows one after another.
// A cell is named by a packed 32-bit value: the column in the low 16 bits, the row in the
// high 16 bits.
class cResourceCollisionGrid : public iResource {
public:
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
        float mCellSize = 250.0f;
        uint16_t mColumns = 0;
        uint16_t mRows = 0;
        // The corner of cell (0, 0), where u and v are smallest.
        float mOriginU = 0.0f;
        float mOriginV = 0.0f;
        // The grid's middle, origin + count x cell size / 2 along each axis; not used by the
        // queries.
        float mCenterU = 0.0f;
        float mCenterV = 0.0f;
    };
    static_assert(sizeof(HEADER_T) == 28);

    // What one cell holds: the owners present in it and the numbers of its triangles, edge
    // entries and vertices.
    struct CELL_T {
        std::vector<uint16_t> mOwners;
        std::vector<uint32_t> mTriangles;
        std::vector<uint32_t> mEdges;
        std::vector<uint32_t> mVertices;
    };

    static constexpr uint32_t packCell(uint32_t column, uint32_t row) {
        return (row << 16) | (column & 0xFFFFu);
    }
    static constexpr uint32_t cellColumn(uint32_t cell) { return cell & 0xFFFFu; }
    static constexpr uint32_t cellRow(uint32_t cell) { return cell >> 16; }

    // An empty grid: the header and columns x rows empty cells.
    explicit cResourceCollisionGrid(const HEADER_T& header);
    ~cResourceCollisionGrid() override = default;

    // The cells of two points (u, v) of the grid plane, each clamped into the grid: callers
    // pass the smallest and the largest corner of a rectangle and visit rows from the first
    // cell's row to the second's and, in each row, columns from the first cell's column to
    // the second's, bounds included. Points are neither ordered nor reported when outside;
    // a NaN coordinate gives index 0. A grid without cells writes cell 0 for both and
    // answers false: there is nothing to visit.
    bool getCellRange(const Vec2& first, const Vec2& second, uint32_t* firstCell, uint32_t* secondCell) const;

    const HEADER_T& getHeader() const { return mHeader; }
    bool hasCells() const { return mHeader.mColumns != 0 && mHeader.mRows != 0; }
    CELL_T& getCell(uint32_t column, uint32_t row) { return mCells[row * mHeader.mColumns + column]; }
    const std::vector<CELL_T>& getCells() const { return mCells; }

private:
    // One coordinate's cell index, clamped to [0, count - 1].
    static uint32_t cellIndex(float coordinate, float origin, float cellSize, uint16_t count);

    HEADER_T mHeader;
    std::vector<CELL_T> mCells;
};

}  // namespace Vx
