/*
 * Checks the collision grid from the lookup of one cell up to moving and removing owners. The
 * first tests use bare headers: points become packed cells, and callers walk the block between two
 * of them. The file tests build a grid from owners, write it to bytes and parse those again, then
 * compare geometry, lists and ray hits, or damage the bytes and expect an empty grid with a
 * reason. The owner tests change a live grid and read its cell lists after each step. Fixture
 * tests share one log, so mark() or restartLogger() comes before messages that are checked on
 * their own.
 */
#include "collision/cResourceCollisionGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "collision/cCollisionGridWriter.h"
#include "file/cFileReadCb.h"
#include "framework/collision/GridTestSupport.h"
#include "framework/file/FileTestSupport.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;

// Sets the size and origin only; the fields not named here, the plane selector among them, keep
// what HEADER_T starts with.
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
    // A packed cell holds the row in its upper 16 bits and the column in its lower 16, so
    // 0x00020003 is row 2, column 3.
    uint32_t first = 0xFFFFFFFFu;
    uint32_t last = 0xFFFFFFFFu;
    if (!grid.getCellRange(low, high, &first, &last)) return cells;
    // Rows and columns are counted apart because the packed numbers between two corners also
    // include cells outside the block. A first row or column above the last one runs no pass,
    // which is how reversed corners come to visit nothing.
    for (uint32_t row = Grid::cellRow(first); row <= Grid::cellRow(last); ++row) {
        for (uint32_t column = Grid::cellColumn(first); column <= Grid::cellColumn(last); ++column) {
            cells.push_back(Grid::packCell(column, row));
        }
    }
    return cells;
}

// Both points are converted on their own and never sorted against each other. For (120, 260) the
// column is (120 + 200) / 100 = 3.2, cut to 3, and the row is (260 - 50) / 100 = 2.1, cut to 2,
// which packs to 0x00020003.
TEST(cResourceCollisionGrid, CellRangeClampsEveryPointIntoTheGrid) {
    // NaN sends only its own axis to 0: (NaN, 260) still gets row 2 and becomes 0x00020000.
    // Infinities go to the end they point at, so (-inf, inf) is column 0, row 3.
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
        // The start value is no cell of these grids, so an output that is left unwritten fails the
        // comparison.
        uint32_t first = 0xDEADBEEFu;
        uint32_t second = 0xDEADBEEFu;
        // The result is true even for points wholly outside the grid. It says that there are cells
        // to clamp into, not that a point lies within them.
        EXPECT_TRUE(grid.getCellRange(c.first, c.second, &first, &second));
        EXPECT_EQ(first, c.firstCell);
        EXPECT_EQ(second, c.secondCell);
    }
}

TEST(cResourceCollisionGrid, CallersVisitTheBlockBetweenTheCorners) {
    const Grid grid(header(5, 4));
    // The corners are at column 0.5, row 1.1 and at column 1.5, row 2.1, so the block is rows 1 to
    // 2 by columns 0 to 1, listed row by row.
    EXPECT_EQ(visit(grid, {-150, 160}, {-50, 260}),
              (std::vector<uint32_t>{0x00010000u, 0x00010001u, 0x00020000u, 0x00020001u}));
    // Reversed corners visit nothing, unless both lie in one cell.
    EXPECT_TRUE(visit(grid, {-50, 260}, {-150, 160}).empty());
    // Here only the rows are reversed, from 1 to 0, while the columns rise from 0 to 1; one
    // reversed axis is enough to visit nothing.
    EXPECT_TRUE(visit(grid, {-150, 160}, {-50, 60}).empty());
    // Both coordinates run backwards, but 0.9 and 0.1 are both column 0, and 1.4 and 1.1 are both
    // row 1, so that single cell is still visited.
    EXPECT_EQ(visit(grid, {-110, 190}, {-190, 160}), (std::vector<uint32_t>{0x00010000u}));
}

// One size of zero is enough to leave no cells, whatever the other size is.
TEST(cResourceCollisionGrid, GridWithoutCellsHasNothingToVisit) {
    const uint16_t sizes[][2] = {{0, 0}, {0, 4}, {5, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0] * 100 + size[1]);
        const Grid grid(header(size[0], size[1]));
        EXPECT_TRUE(grid.getCells().empty());
        uint32_t first = 0xDEADBEEFu;
        uint32_t second = 0xDEADBEEFu;
        EXPECT_FALSE(grid.getCellRange({10, 10}, {20, 20}, &first, &second));
        // The outputs are set to 0 on failure too. As 0 is also a valid packed cell, only the
        // return value tells a caller that there is none.
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(second, 0u);
        EXPECT_TRUE(visit(grid, {-1e9f, -1e9f}, {1e9f, 1e9f}).empty());
    }
}

// The index of a cell is row * columns + column. Column 2, row 1 of a grid with 3 columns is 1 * 3
// + 2 = 5, the last of six.
TEST(cResourceCollisionGrid, CellsAreStoredRowAfterRow) {
    Grid grid(header(3, 2));
    ASSERT_EQ(grid.getCells().size(), 6u);
    // getCell() takes the column before the row and gives access to the stored cell, so the push
    // shows up in getCells().
    grid.getCell(2, 1).mTriangles.push_back(7);
    EXPECT_EQ(grid.getCells()[1 * 3 + 2].mTriangles, std::vector<uint32_t>{7});
}

// ---------------------------------------------------------------------------------------------
// Cell coordinates and computed headers

using yoha::test::addOwners;
using yoha::test::contains;
using yoha::test::floorQuad;
using yoha::test::gridHeader;
using yoha::test::gridOf;
using yoha::test::rayQuery;
using yoha::tools::CollisionOwnerDesc;
using Indices = std::vector<uint32_t>;

// Passes one point as both corners, so the two outputs have to agree. It uses EXPECT checks
// because the fatal ASSERT ones need a function that returns void.
uint32_t cellOf(const Grid::HEADER_T& h, const Vx::Vec3& p) {
    uint32_t first = 0xDEADBEEFu;
    uint32_t second = 0xDEADBEEFu;
    EXPECT_TRUE(h.getCellRange(h.toPlane(p), h.toPlane(p), &first, &second));
    EXPECT_EQ(first, second);
    return first;
}

// Plane 0 reads x and y, plane 1 reads x and z, and the axis left out must not matter, hence its
// -999. For x = -5 and 125 on the second axis the cell is (-5 + 20) / 10 = 1.5 and (125 - 100) /
// 10 = 2.5, so column 1, row 2. Plane 2 gives cell 0 for a point that either of the other planes
// would put in column 1, row 2.
TEST(cResourceCollisionGrid, PlaneSelectorPicksTheAxesOfTheCellCoordinates) {
    struct Case {
        const char* name;
        uint8_t plane;
        Vx::Vec3 point;
        uint32_t cell;
    };
    // 4 columns and 3 rows of 10 units from (u, v) = (-20, 100).
    const Case cases[] = {
        {"xy inside", 0, {-5, 125, -999}, Grid::packCell(1, 2)},
        {"xy left of the origin", 0, {-21, 105, 0}, Grid::packCell(0, 0)},
        {"xy beyond the last column", 0, {35, 115, 0}, Grid::packCell(3, 1)},
        {"xz inside", 1, {-5, -999, 125}, Grid::packCell(1, 2)},
        {"xz left of the origin", 1, {-21, 0, 105}, Grid::packCell(0, 0)},
        {"xz beyond the last column", 1, {35, 0, 115}, Grid::packCell(3, 1)},
        {"other inside", 2, {-5, 125, 125}, 0},
        {"other far out", 2, {1e6f, -1e6f, 1e6f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cellOf(gridHeader(c.plane, 4, 3, 10.0f, -20.0f, 100.0f), c.point), c.cell);
    }
}

// Each count is the range divided by 250, rounded down and held between 1 and 2048. A range of 600
// gives 2.4, so 2 columns that span 500 units; points in the last 100 units reach column 1 through
// the clamp in the cell lookup. NaN and reversed ranges end at the lower limit of 1.
TEST(cResourceCollisionGrid, ComputedHeaderCoversTheStageRange) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vx::Vec3 min, max;
        bool b3DMove;
        uint16_t columns, rows;
    };
    const Case cases[] = {
        {"range of 0", {10, 20, 30}, {10, 20, 30}, false, 1, 1},
        {"range of 1 cell", {0, 0, 0}, {250, 250, 250}, false, 1, 1},
        {"2 cells and a bit", {0, 0, 0}, {600, 260, 9999}, false, 2, 1},
        {"3DMove takes z for rows", {-1000, 0, -500}, {1000, 5, 750}, true, 8, 5},
        {"NaN", {0, 0, 0}, {kNaN, 1000, 0}, false, 1, 4},
        {"huge", {-3e38f, 0, 0}, {3e38f, 1e30f, 0}, false, 2048, 2048},
        {"reversed", {100, 100, 100}, {-1000, -1000, -1000}, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid::HEADER_T h = Grid::HEADER_T::compute(c.min, c.max, c.b3DMove);
        EXPECT_EQ(h.mPlane, c.b3DMove ? 1 : 0);
        EXPECT_EQ(h.mCellSize, 250.0f);
        EXPECT_EQ(h.mColumns, c.columns);
        EXPECT_EQ(h.mRows, c.rows);
        // The origin is the minimum corner itself, with no rounding to whole cells, so an exact
        // comparison holds.
        EXPECT_EQ(h.mOriginU, c.min.x);
        EXPECT_EQ(h.mOriginV, c.b3DMove ? c.min.z : c.min.y);
        EXPECT_EQ(h.mReserved[0] | h.mReserved[1] | h.mReserved[2], 0);
        // The centre lies half the cells' width from the origin, and half of 250 is 125: eight
        // columns from -1000 have their centre at 0. It follows the whole cells, not the stage
        // range.
        EXPECT_FLOAT_EQ(h.mCenterU, c.min.x + c.columns * 125.0f);
        // The huge case would allocate 2048 * 2048, over four million cells, so only its header is
        // checked. The largest grid built here has 8 * 5 = 40.
        if (size_t{c.columns} * c.rows > 64) continue;
        const Grid grid(h);
        EXPECT_FALSE(grid.isVisible());  // only grids read from files are
        EXPECT_EQ(grid.getCells().size(), size_t{c.columns} * c.rows);
    }
}

// ---------------------------------------------------------------------------------------------
// Files

class cResourceCollisionGridFile : public yoha::test::FileFixture {};

// Two floor triangles 100 units square at y = 0 on a 3 x 3 grid of 40-unit cells (plane XZ).
std::unique_ptr<Grid> twoTriangleGrid() {
    // The cells span 120 units against the floor's 100, and 100 / 40 = 2.5 still falls in the
    // third column and row, so all nine cells list the floor.
    return yoha::tools::buildCollisionGrid(gridHeader(1, 3, 3, 40.0f, 0.0f, 0.0f), {floorQuad(0.0f, 0.0f, 100.0f)});
}

TEST_F(cResourceCollisionGridFile, WrittenGridReadsBackWhole) {
    const std::unique_ptr<Grid> built = twoTriangleGrid();
    const std::vector<uint8_t> bytes = yoha::tools::writeCollisionGrid(*built);
    const std::unique_ptr<Grid> read = gridOf(bytes);
    EXPECT_TRUE(read->getReadError().empty());
    EXPECT_TRUE(yoha::test::sameGeometry(*built, *read));
    EXPECT_EQ(read->getTriangleCount(), 2u);
    // The two triangles have six sides between them, but the shared diagonal is stored once: five
    // sides with two indices each.
    EXPECT_EQ(read->getEdgeIndices().size(), 10u);  // five distinct sides
    ASSERT_EQ(read->getOwners().size(), 1u);
    EXPECT_EQ(read->getOwners()[0].mVertexCount, 4);
    // Object pointers do not come back from a file; an owner that is read has null until code in
    // the running program adds one.
    EXPECT_EQ(read->getOwners()[0].mpObject, nullptr);
    EXPECT_TRUE(read->isVisible());
    EXPECT_EQ(read->getDrawObject().mColor.value, 0xFF808080u);
    // The draw object points back at the grid that holds it, so this pointer must be set anew for
    // each grid and not carried over from another.
    EXPECT_EQ(read->getDrawObject().mpGrid, read.get());
    // Every cell the floor covers lists it; the writer gives the same bytes back.
    for (const Grid::CELL_T& cell : read->getCells()) EXPECT_EQ(cell.mOwners, std::vector<uint16_t>{0});
    EXPECT_EQ(yoha::tools::writeCollisionGrid(*read), bytes);

    // The ray starts 50 above the floor at x 30, z 70, which is column 0, row 1, and is long
    // enough at 100 to reach it.
    const Grid::RAY_RESULT_T hit = read->raycast(rayQuery({30, 50, 70}, {0, -1, 0}, 100));
    EXPECT_EQ(hit.mDistance, 50.0f);
    // A computed normal may carry a negative zero in x, so either sign is accepted.
    EXPECT_TRUE(hit.mNormal == Vx::Vec3(0, 1, 0) || hit.mNormal == Vx::Vec3(-0.0f, 1, 0));
    EXPECT_EQ(mLogger->getErrorCount(), 0u);
    // The reader puts its class name in its messages, so a log without that name means that it had
    // nothing to report.
    EXPECT_FALSE(contains(log(), "cResourceCollisionGrid"));
}

TEST_F(cResourceCollisionGridFile, OddOwnerCountsLeaveTheLaterListsUnaligned) {
    // Three owners in one cell: N0 = 3, so the 32-bit lists start on a 2-byte boundary.
    std::vector<CollisionOwnerDesc> owners = {floorQuad(0, 0, 10), floorQuad(5, 0, 10), floorQuad(9, 2, 8)};
    // floorQuad() takes the height and then the low and high bound of x and z, so these floors lie
    // at y 0, 5 and 9. One cell of 50 units holds all of them.
    const std::unique_ptr<Grid> built = yoha::tools::buildCollisionGrid(gridHeader(1, 1, 1, 50, 0, 0), owners);
    const std::vector<uint8_t> bytes = yoha::tools::writeCollisionGrid(*built);
    const size_t cellAt = yoha::tools::collisionGridLayout(*built).cells;
    uint16_t n0;
    std::memcpy(&n0, &bytes[cellAt], 2);
    ASSERT_EQ(n0, 3);
    uint32_t firstTriangle;
    // The record starts with 16 bytes of counts, then come three owner ids of 2 bytes, so the
    // first triangle is at byte 22, which is no multiple of 4. Copying with memcpy avoids reading
    // a 32-bit value through a misaligned pointer.
    std::memcpy(&firstTriangle, &bytes[cellAt + 16 + 6], 4);
    EXPECT_EQ(firstTriangle, 0u);

    const std::unique_ptr<Grid> read = gridOf(bytes);
    const Grid::CELL_T& cell = read->getCell(0, 0);
    EXPECT_EQ(cell.mOwners, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(cell.mTriangles, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    // Three quads with five sides and four corners each give 15 edges and 12 vertices; nothing is
    // shared between owners.
    EXPECT_EQ(cell.mEdges.size(), 15u);
    EXPECT_EQ(cell.mVertices.size(), 12u);
    EXPECT_TRUE(yoha::test::sameGeometry(*built, *read));
    // The top floor of the three is the one a ray from above meets.
    EXPECT_EQ(read->raycast(rayQuery({5, 20, 5}, {0, -1, 0}, 100)).mDistance, 11.0f);
}

TEST_F(cResourceCollisionGridFile, WrongVersionAndNoCellsLeaveAGridThatFindsNothing) {
    std::vector<uint8_t> bytes = yoha::tools::writeCollisionGrid(*twoTriangleGrid());
    // Changes one bit of the version word at the front and leaves the rest of the file as it was.
    bytes[0] ^= 1;
    std::unique_ptr<Grid> grid = gridOf(bytes);
    EXPECT_TRUE(contains(log(), "cResourceCollisionGrid: File version error"));
    EXPECT_TRUE(grid->getCells().empty());
    EXPECT_TRUE(grid->getVertices().empty());
    // The file's cell size of 40 must not be taken over from a refused file; the header stays at
    // 250.
    EXPECT_EQ(grid->getHeader().mCellSize, 250.0f);

    // Zero columns or rows: no cells, no warning, and every query misses.
    for (const auto& size : {std::pair<uint16_t, uint16_t>{0, 3}, {3, 0}}) {
        // The version error is already in the log, so the check for silence has to look only at
        // what follows this mark.
        mark();
        auto empty = std::make_unique<Grid>(gridHeader(1, size.first, size.second, 40, 0, 0));
        addOwners(*empty, {floorQuad(0, 0, 100)});
        grid = gridOf(yoha::tools::writeCollisionGrid(*empty));
        EXPECT_TRUE(grid->getReadError().empty());
        EXPECT_EQ(logSinceMark(), "");
        EXPECT_TRUE(grid->getCells().empty());
        EXPECT_EQ(grid->raycast(rayQuery({30, 50, 70}, {0, -1, 0}, 100)).mDistance, Grid::kNoHit);
        Grid::BOX_QUERY_T box;
        box.mBox.mMin = Vx::Vec3(-1e6f, -1e6f, -1e6f);
        box.mBox.mMax = Vx::Vec3(1e6f, 1e6f, 1e6f);
        int object = 0;
        // Adding works without cells, and the owner now has an object that lies well inside the
        // query box. The null answer below therefore comes from the missing cells, not from
        // missing geometry.
        ASSERT_TRUE(grid->addOwner(floorQuad(0, 0, 100).vertices, Indices{0, 1, 2}, Indices{}, 0, &object));
        EXPECT_EQ(grid->findOverlappingObject(box), nullptr);
        Grid::CAPSULE_QUERY_T capsule;
        capsule.mCapsule = {{30, 10, 30}, 20, 20};
        EXPECT_TRUE(grid->pushCapsule(capsule).mPush == Vx::Vec3());
    }
}

// Each case spoils one thing in a good file and names part of the expected reason, so a file
// refused by a different check than the intended one fails the test as well.
TEST_F(cResourceCollisionGridFile, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    const std::unique_ptr<Grid> built = twoTriangleGrid();
    const std::vector<uint8_t> good = yoha::tools::writeCollisionGrid(*built);
    const yoha::tools::CollisionGridLayout at = yoha::tools::collisionGridLayout(*built);
    // The type of the value decides how many bytes are replaced, which is why the cases spell out
    // uint16_t or uint32_t: a wider value would also overwrite the next field.
    const auto with = [&](size_t offset, auto value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[offset], &value, sizeof(value));
        return bytes;
    };
    const auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    // The header follows the 4-byte version word. Within it the cell size is at 4 and the columns
    // and rows share the word at 8, with the columns in the lower half.
    constexpr size_t kHeader = 4;
    // Records differ in length, so the last one is found by adding up all before it: 16 bytes of
    // counts, 2 for each owner and 4 for each other entry. Cutting 17 bytes into it leaves the
    // counts whole and half of the first owner id.
    const size_t lastCell = [&] {
        size_t cell = at.cells;
        for (size_t i = 0; i + 1 < built->getCells().size(); ++i) {
            const Grid::CELL_T& c = built->getCells()[i];
            cell += 16 + c.mOwners.size() * 2 + (c.mTriangles.size() + c.mEdges.size() + c.mVertices.size()) * 4;
        }
        return cell;
    }();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The counts must be checked without 32-bit overflow: 0x40000000 items of 4 bytes make 2^32,
    // which would wrap to 0 and seem to fit. Owner ranges are checked as start plus count, so
    // moving the start of two triangles to 1 ends at 3, past the 2 that exist. Offsets such as 18
    // in the cell cases hold because the first cell has one owner: 16 bytes of counts and one
    // 2-byte id.
    const Case cases[] = {
        {"empty", {}, "no version word"},
        {"version only", cut(4), "header cut short"},
        {"header cut", cut(31), "header cut short"},
        {"counts cut", cut(44), "counts cut short"},
        {"cell size 0", with(kHeader + 4, 0.0f), "cell size"},
        {"cell size negative", with(kHeader + 4, -40.0f), "cell size"},
        {"cell size NaN", with(kHeader + 4, std::numeric_limits<float>::quiet_NaN()), "cell size"},
        {"cell size infinite", with(kHeader + 4, std::numeric_limits<float>::infinity()), "cell size"},
        {"2049 x 2048 cells", with(kHeader + 8, uint32_t{2049} | (uint32_t{2048} << 16)), "2048 x 2048"},
        {"index count not whole triangles", with(at.counts + 4, uint32_t{5}), "whole triangles"},
        {"edge index count odd", with(at.counts + 8, uint32_t{9}), "whole triangles and edges"},
        {"vertex count past the end", with(at.counts, uint32_t{0x40000000}), "arrays past the end"},
        {"owner count past the end", with(at.counts + 12, uint32_t{0xFFFFFFFF}), "arrays past the end"},
        {"triangle index past the vertices", with(at.triangleIndices + 8, uint32_t{4}), "triangle vertex index"},
        {"edge index past the vertices", with(at.edgeIndices + 4, uint32_t{1000}), "edge vertex index"},
        {"owner vertices past the array", with(at.owners + 4, uint16_t{5}), "owner range"},
        {"owner triangles past the array", with(at.owners + 8, uint32_t{1}), "owner range"},
        {"owner edges past the array", with(at.owners + 20, uint16_t{6}), "owner range"},
        {"first cell cut", cut(at.cells + 10), "cell record"},
        // 2000 x 2000 cells: within the limit, but the records cannot fit in what is left.
        {"cells past the end", with(kHeader + 8, uint32_t{2000} | (uint32_t{2000} << 16)),
         "cell records past the end"},
        {"last cell cut", cut(lastCell + 17), "cell lists past the end"},
        {"cell lists past the end", with(at.cells + 4, uint32_t{0x10000000}), "cell lists past the end"},
        {"cell owner past the owners", with(at.cells + 16, uint16_t{1}), "cell entry"},
        {"cell triangle past the triangles", with(at.cells + 18, uint32_t{2}), "cell entry"},
        {"cell edge at the last position", with(at.cells + 18 + 4 * built->getCell(0, 0).mTriangles.size(),
                                                uint32_t{9}),
         "cell entry"},
        {"cell vertex past the vertices",
         with(at.cells + 18 +
                  4 * (built->getCell(0, 0).mTriangles.size() + built->getCell(0, 0).mEdges.size()),
              uint32_t{4}),
         "cell entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mark();
        // A copy of exactly the damaged size, so AddressSanitizer sees any read past it.
        const auto exact = std::make_unique<uint8_t[]>(c.bytes.size() + 1);
        // memcpy must not get a null pointer even for zero bytes, and data() of an empty vector
        // may be null.
        if (!c.bytes.empty()) std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        const Grid grid(c.bytes.empty() ? nullptr : exact.get(), c.bytes.size(), "Stage/CollisionFieldStatic.col");
        EXPECT_TRUE(contains(grid.getReadError(), c.reason)) << grid.getReadError();
        EXPECT_TRUE(contains(logSinceMark(), "cResourceCollisionGrid: File broken (Stage/CollisionFieldStatic.col)"))
            << logSinceMark();
        // Nothing may stay half read: damage in the last cell record has to leave the vertices,
        // owners and normals empty too, not just the cells.
        EXPECT_TRUE(grid.getCells().empty());
        EXPECT_TRUE(grid.getVertices().empty() && grid.getOwners().empty() && grid.getNormals().empty());
        EXPECT_EQ(grid.raycast(rayQuery({30, 50, 70}, {0, -1, 0}, 100)).mDistance, Grid::kNoHit);
    }
    // Every shorter prefix of a good file is refused.
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<uint8_t> prefix(good.begin(), good.begin() + size);
        // Asks for a capacity equal to the size, so that a read past the prefix would leave the
        // allocation instead of landing in spare room.
        prefix.shrink_to_fit();
        EXPECT_FALSE(gridOf(prefix)->getReadError().empty()) << size;
    }
}

TEST_F(cResourceCollisionGridFile, FileManagerBuildsTheGridFromColFiles) {
    const std::vector<uint8_t> bytes = yoha::tools::writeCollisionGrid(*twoTriangleGrid());
    writeData("Stage01/CollisionFieldStatic.col", std::string(bytes.begin(), bytes.end()));
    // The text is long enough to hold a version word, so it is refused for a wrong version and not
    // for being too short.
    writeData("Stage01/CollisionFieldDynamic.col", "not a grid");
    const Vx::cFileContents* entry = mFile->findByHandle(mFile->read("Stage01/CollisionFieldStatic.col", sync()));
    ASSERT_NE(entry, nullptr);
    // The raw bytes are not kept once the grid is built from them; users of the file go through
    // getResource().
    EXPECT_EQ(entry->getBuffer(), nullptr);
    const Grid* grid = entry->getResource<Grid>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->raycast(rayQuery({30, 50, 70}, {0, -1, 0}, 100)).mDistance, 50.0f);

    const Vx::cFileContents* bad = mFile->findByHandle(mFile->read("Stage01/CollisionFieldDynamic.col", sync()));
    ASSERT_NE(bad, nullptr);
    // A broken file still yields a grid, just an empty one, so a caller gets misses from its
    // queries and not a null resource.
    ASSERT_NE(bad->getResource<Grid>(), nullptr);
    EXPECT_TRUE(bad->getResource<Grid>()->getCells().empty());
    EXPECT_TRUE(contains(log(), "cResourceCollisionGrid: File version error"));
}

// ---------------------------------------------------------------------------------------------
// Owners

class cResourceCollisionGridOwners : public yoha::test::FileFixture {};

TEST_F(cResourceCollisionGridOwners, AddingToACloneLeavesTheOriginalAlone) {
    const std::vector<uint8_t> bytes = yoha::tools::writeCollisionGrid(*twoTriangleGrid());
    const std::unique_ptr<Grid> original = gridOf(bytes);
    const std::unique_ptr<Grid> clone(original->clone());
    EXPECT_TRUE(yoha::test::sameGeometry(*original, *clone));
    // A copied pointer would still lead to the original, and drawing the clone would then show the
    // wrong grid.
    EXPECT_EQ(clone->getDrawObject().mpGrid, clone.get());
    EXPECT_EQ(clone->getDrawObject().mColor.value, 0xFF808080u);
    EXPECT_TRUE(original->isVisible());
    // Visibility is not cloned: the original was read from a file and is visible, the clone is
    // not.
    EXPECT_FALSE(clone->isVisible());

    int platform = 0;
    const CollisionOwnerDesc quad = floorQuad(20, 10, 30);
    ASSERT_TRUE(clone->addOwner(quad.vertices, quad.triangles, yoha::tools::triangleEdges(quad.triangles), 1, &platform));
    EXPECT_EQ(clone->getOwners().size(), 2u);
    EXPECT_EQ(clone->getOwners()[1].mFirstVertex, 4u);
    EXPECT_EQ(clone->getOwners()[1].mFirstTriangle, 2u);
    // mFirstEdge is a position in the index array, so the five sides of owner 0 put it at 10,
    // while mEdgeCount counts sides.
    EXPECT_EQ(clone->getOwners()[1].mFirstEdge, 10u);
    EXPECT_EQ(clone->getOwners()[1].mEdgeCount, 5);

    EXPECT_TRUE(yoha::test::sameGeometry(*original, *gridOf(bytes)));
    EXPECT_EQ(yoha::tools::writeCollisionGrid(*original), bytes);
    // The new floor is at y 20, so the same ray stops after 50 - 20 = 30 in the clone and still
    // travels 50 in the original.
    const Grid::RAY_QUERY_T down = rayQuery({20, 50, 20}, {0, -1, 0}, 100);
    EXPECT_EQ(original->raycast(down).mDistance, 50.0f);
    const Grid::RAY_RESULT_T hit = clone->raycast(down);
    EXPECT_EQ(hit.mDistance, 30.0f);
    EXPECT_EQ(hit.mpObject, &platform);
}

TEST_F(cResourceCollisionGridOwners, UpdateWithAnotherVertexCountChangesNothing) {
    const std::unique_ptr<Grid> grid = std::make_unique<Grid>(gridHeader(1, 3, 3, 40, 0, 0));
    addOwners(*grid, {floorQuad(0, 0, 100), floorQuad(20, 10, 30)});
    const std::unique_ptr<Grid> before(grid->clone());
    std::vector<Vx::Vec3> moved = floorQuad(25, 10, 30).vertices;
    // Three vertices against the four stored. The count has to be checked before anything is
    // written or unlisted, or the comparison with the clone would fail.
    moved.pop_back();
    Vx::Aabb bounds;
    bounds.mMin = Vx::Vec3(10, 20, 10);
    bounds.mMax = Vx::Vec3(30, 20, 30);
    EXPECT_FALSE(grid->updateOwner(moved, 1, bounds));
    EXPECT_TRUE(contains(log(), "cResourceCollisionGrid::updateOwner: Vertex Count Error Owner:1, (3 != 4)"));
    EXPECT_TRUE(yoha::test::sameGeometry(*before, *grid));
}

TEST_F(cResourceCollisionGridOwners, MovingAnOwnerAcrossACellBorderRebinsIt) {
    // Plane XY this time: columns along x, rows along y; a wall facing -z.
    const std::unique_ptr<Grid> grid = std::make_unique<Grid>(gridHeader(0, 4, 1, 50, 0, 0));
    CollisionOwnerDesc ground;
    ground.vertices = {{0, 0, 100}, {200, 0, 100}, {0, 50, 100}};
    // This order turns the normal to -z: the edge to vertex 2 crossed with the edge to vertex 1 is
    // (0, 50, 0) x (200, 0, 0) = (0, 0, -10000). The block uses the same order, and its rays come
    // from that side.
    ground.triangles = {0, 2, 1};
    CollisionOwnerDesc block;
    block.vertices = {{10, 10, 50}, {20, 10, 50}, {10, 20, 50}};
    block.triangles = {0, 2, 1};
    int object = 0;
    addOwners(*grid, {ground, block}, {nullptr, &object});
    // The lambda returns a copy of the cell, so it must be called again after each change to see
    // the new lists.
    const auto lists = [&](uint32_t column) { return grid->getCell(column, 0); };
    ASSERT_EQ(lists(0).mOwners, (std::vector<uint16_t>{0, 1}));
    ASSERT_EQ(lists(2).mOwners, (std::vector<uint16_t>{0}));

    // Into cell 2 (x 110..120).
    std::vector<Vx::Vec3> moved = block.vertices;
    for (Vx::Vec3& v : moved) v.x += 100;
    Vx::Aabb previous;
    // The box has to hold the positions from before the move, because it tells updateOwner() which
    // cells still list the owner.
    Vx::Aabb::extend(&previous, block.vertices.data(), 3);
    ASSERT_TRUE(grid->updateOwner(moved, 1, previous));
    EXPECT_EQ(lists(0).mOwners, (std::vector<uint16_t>{0}));
    EXPECT_EQ(lists(0).mTriangles, (std::vector<uint32_t>{0}));
    EXPECT_EQ(lists(0).mEdges.size(), 3u);  // the ground's three sides
    // Vertex 1 of the ground is at x 200, which is column 4 and is clamped to 3, so cell 0 lists
    // only the two at x 0.
    EXPECT_EQ(lists(0).mVertices, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(lists(2).mOwners, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(lists(2).mTriangles, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(lists(2).mVertices, (std::vector<uint32_t>{3, 4, 5}));
    // The ground's side at x 0 stays out of cell 2, which leaves its bottom and its slope; the
    // block adds three.
    EXPECT_EQ(lists(2).mEdges.size(), 2u + 3u);

    const Vx::Vec3 forward(0, 0, 1);
    EXPECT_EQ(grid->raycast(rayQuery({12, 12, 0}, forward, 200)).mDistance, 100.0f);
    const Grid::RAY_RESULT_T hit = grid->raycast(rayQuery({112, 12, 0}, forward, 200));
    EXPECT_EQ(hit.mDistance, 50.0f);
    EXPECT_EQ(hit.mpObject, &object);
    EXPECT_EQ(grid->getNormals()[1].z, -1.0f);

    // Owners never added, and indices past the vertices.
    grid->addOwner(block.vertices, Indices{}, Indices{}, 4, nullptr);  // ids 2 and 3 stay gaps
    const std::unique_ptr<Grid> withGaps(grid->clone());
    restartLogger();
    EXPECT_FALSE(grid->updateOwner(moved, 3, previous));
    EXPECT_FALSE(grid->removeOwnerFromCells(2, previous));
    // An id far past the end of the list is refused just like a gap inside it.
    EXPECT_FALSE(grid->removeOwnerFromCells(60000, previous));
    EXPECT_TRUE(contains(log(), "cResourceCollisionGrid::updateOwner: Owner Not Found (3)"));
    EXPECT_TRUE(contains(log(), "cResourceCollisionGrid::removeOwnerFromCells: Owner Not Found (2)"));
    EXPECT_TRUE(yoha::test::sameGeometry(*withGaps, *grid));
    restartLogger();
    // The three calls break one rule each: a triangle index past the three vertices, a triangle
    // list that is not a multiple of three, and an edge index past the vertices. None of them may
    // grow the owner list, although id 5 would be the next one.
    EXPECT_FALSE(grid->addOwner(block.vertices, Indices{0, 1, 3}, Indices{}, 5, nullptr));
    EXPECT_FALSE(grid->addOwner(block.vertices, Indices{0, 1}, Indices{}, 5, nullptr));
    EXPECT_FALSE(grid->addOwner(block.vertices, Indices{}, Indices{0, 3}, 5, nullptr));
    EXPECT_TRUE(contains(log(), "cResourceCollisionGrid::addOwner: Index Error Owner:5"));
    EXPECT_TRUE(yoha::test::sameGeometry(*withGaps, *grid));
    EXPECT_EQ(grid->getOwners().size(), 5u);

    // Removing takes exactly the owner's items from the cells under the box.
    Vx::Aabb now;
    Vx::Aabb::extend(&now, moved.data(), 3);
    ASSERT_TRUE(grid->removeOwnerFromCells(1, now));
    EXPECT_EQ(lists(2).mOwners, (std::vector<uint16_t>{0}));
    EXPECT_EQ(lists(2).mTriangles, (std::vector<uint32_t>{0}));
    // Rays reach triangles through the cell lists, so with the block unlisted this one passes on
    // to the ground at z 100.
    EXPECT_EQ(grid->raycast(rayQuery({112, 12, 0}, forward, 200)).mDistance, 100.0f);
}

}  // namespace
