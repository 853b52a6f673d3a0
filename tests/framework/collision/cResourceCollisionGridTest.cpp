#include "collision/cResourceCollisionGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Grid = Vx::cResourceCollisionGrid;

Grid::HEADER_T header(uint16_t columns, uint16_t rows, float cellSize = 100.0f, float originU = -200.0f,
                      float originV = 50.0f) {
    Grid::HEADER_T h;
    h.mCellSize = cellSize;
    h.mColumns = columns;
    h.mRows = rows;
    h.mOriginU = originU;
    h.mOriginV = originV;
    return h;
}

// The cells a caller visits between two corners: rows, then columns, bounds included.
std::vector<uint32_t> visit(const Grid& grid, const Vx::Vec2& low, const Vx::Vec2& high) {
    std::vector<uint32_t> cells;
    uint32_t first = 0xFFFFFFFFu;
    uint32_t last = 0xFFFFFFFFu;
    if (!grid.getCellRange(low, high, &first, &last)) return cells;
    for (uint32_t row = Grid::cellRow(first); row <= Grid::cellRow(last); ++row) {
        for (uint32_t column = Grid::cellColumn(first); column <= Grid::cellColumn(last); ++column) {
            cells.push_back(Grid::packCell(column, row));
        }
    }
    return cells;
}

TEST(cResourceCollisionGrid, CellRangeClampsEveryPointIntoTheGrid) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        uint16_t columns, rows;
        Vx::Vec2 first, second;
        uint32_t firstCell, secondCell;
    };
    // A 5 x 4 grid of 100-unit cells from (-200, 50): columns cover u -200..300, rows v 50..450.
    const Case cases[] = {
        {"inside", 5, 4, {-150, 60}, {120, 260}, 0x00000000u, 0x00020003u},
        {"below the origin", 5, 4, {-1000, -1000}, {-250, 49}, 0x00000000u, 0x00000000u},
        {"beyond the last cell", 5, 4, {301, 451}, {1e6f, 1e6f}, 0x00030004u, 0x00030004u},
        // -0.5 cells truncates toward zero, like +0.5 cells.
        {"less than one cell below", 5, 4, {-250, 0}, {-150, 100}, 0x00000000u, 0x00000000u},
        {"exactly k cells", 5, 4, {-100, 150}, {100, 350}, 0x00010001u, 0x00030003u},
        {"last edge is the last cell", 5, 4, {300, 450}, {299.99f, 449.99f}, 0x00030004u, 0x00030004u},
        {"one cell", 1, 1, {-1e9f, 1e9f}, {12345, -12345}, 0u, 0u},
        {"NaN", 5, 4, {kNaN, 260}, {120, kNaN}, 0x00020000u, 0x00000003u},
        {"infinities", 5, 4, {-kInf, kInf}, {kInf, -kInf}, 0x00030000u, 0x00000004u},
        // Quotients far outside the 32-bit range saturate before the clamp.
        {"huge", 5, 4, {3e38f, -3e38f}, {-3e38f, 3e38f}, 0x00000004u, 0x00030000u},
        {"just past 2^31 cells", 5, 4, {2.2e11f, -2.2e11f}, {-2.2e11f, 2.2e11f}, 0x00000004u, 0x00030000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid grid(header(c.columns, c.rows));
        uint32_t first = 0xDEADBEEFu;
        uint32_t second = 0xDEADBEEFu;
        EXPECT_TRUE(grid.getCellRange(c.first, c.second, &first, &second));
        EXPECT_EQ(first, c.firstCell);
        EXPECT_EQ(second, c.secondCell);
    }
}

TEST(cResourceCollisionGrid, CallersVisitTheBlockBetweenTheCorners) {
    const Grid grid(header(5, 4));
    EXPECT_EQ(visit(grid, {-150, 160}, {-50, 260}),
              (std::vector<uint32_t>{0x00010000u, 0x00010001u, 0x00020000u, 0x00020001u}));
    // Reversed corners visit nothing, unless both lie in one cell.
    EXPECT_TRUE(visit(grid, {-50, 260}, {-150, 160}).empty());
    EXPECT_TRUE(visit(grid, {-150, 160}, {-50, 60}).empty());
    EXPECT_EQ(visit(grid, {-110, 190}, {-190, 160}), (std::vector<uint32_t>{0x00010000u}));
}

TEST(cResourceCollisionGrid, GridWithoutCellsHasNothingToVisit) {
    const uint16_t sizes[][2] = {{0, 0}, {0, 4}, {5, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0] * 100 + size[1]);
        const Grid grid(header(size[0], size[1]));
        EXPECT_TRUE(grid.getCells().empty());
        uint32_t first = 0xDEADBEEFu;
        uint32_t second = 0xDEADBEEFu;
        EXPECT_FALSE(grid.getCellRange({10, 10}, {20, 20}, &first, &second));
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(second, 0u);
        EXPECT_TRUE(visit(grid, {-1e9f, -1e9f}, {1e9f, 1e9f}).empty());
    }
}

TEST(cResourceCollisionGrid, CellsAreStoredRowAfterRow) {
    Grid grid(header(3, 2));
    ASSERT_EQ(grid.getCells().size(), 6u);
    grid.getCell(2, 1).mTriangles.push_back(7);
    EXPECT_EQ(grid.getCells()[1 * 3 + 2].mTriangles, std::vector<uint32_t>{7});
}

}  // namespace
