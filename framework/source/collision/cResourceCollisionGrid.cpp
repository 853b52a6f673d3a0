/*
 * Keeps collision geometry in a uniform grid over the XY or XZ plane and answers ray, box and
 * capsule queries from the cells they cover. Vertices, indices and normals live in shared arrays;
 * cells list positions in those arrays, and each owner is a set of ranges in them. A grid is
 * filled from a file image or through addOwner, and updateOwner unbins an owner, moves its
 * vertices and bins it again. Binning and removal also maintain the per-cell boxes in
 * mpCellBounds, which let pushCapsule pass over whole cells. Queries and binning share one clamped
 * cell lookup, so geometry outside the grid is found in the border cells.
 */
#include "collision/cResourceCollisionGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "collision/cCollisionGridBounds.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// One coordinate's cell index, clamped to [0, count - 1].
uint32_t cellIndex(float coordinate, float origin, float cellSize, uint16_t count) {
    // With an origin of 10 and a cell size of 4, coordinate 19 gives 2.25 and so cell 2;
    // coordinate 8 gives -0.5, which truncates to cell 0.
    const float quotient = (coordinate - origin) / cellSize;
    // Truncation toward zero, with the quotients a 32-bit integer cannot hold saturated first
    // and NaN taken as 0, so every point lands inside the grid.
    int32_t index;
    if (std::isnan(quotient)) {
        index = 0;
    } else if (quotient >= 2147483648.0f) {
        // Converting a float outside the integer's range is undefined in C++, so the limits are
        // compared as floats first. 2147483648 is exactly representable as a float, while
        // INT32_MAX is not.
        index = INT32_MAX;
    } else if (quotient <= -2147483648.0f) {
        index = INT32_MIN;
    } else {
        index = static_cast<int32_t>(quotient);
    }
    if (index < 0) return 0;
    // The count must be at least 1, or last would be -1; getCellRange returns before it gets here
    // when the grid has no cells.
    const int32_t last = int32_t{count} - 1;
    return static_cast<uint32_t>(index > last ? last : index);
}

// A computed header's cell count along one axis: trunc(extent / cell size), 1 below 2, at most
// the axis limit.
uint16_t computedCount(float extent, float cellSize) {
    // An extent of 10 with cells of 4 gives 2.5 and so 2 cells, which span only 8. Points in the
    // remaining 2 units are clamped into the last cell.
    const float cells = extent / cellSize;
    if (!(cells >= 2.0f)) return 1;  // also NaN
    // Tested before the conversion, because a large or infinite quotient does not fit the 16-bit
    // count.
    if (cells >= static_cast<float>(cResourceCollisionGrid::kMaxAxisCells)) {
        return static_cast<uint16_t>(cResourceCollisionGrid::kMaxAxisCells);
    }
    return static_cast<uint16_t>(cells);
}

// The 2D bounds of points in the grid plane.
void planeBounds(const cResourceCollisionGrid::HEADER_T& header, const Vec3* points, uint32_t count, Vec2* min,
                 Vec2* max) {
    *min = *max = header.toPlane(points[0]);
    // The first point has seeded both bounds, so the caller must pass at least one point.
    for (uint32_t i = 1; i < count; ++i) {
        const Vec2 p = header.toPlane(points[i]);
        min->x = std::min(min->x, p.x);
        min->y = std::min(min->y, p.y);
        max->x = std::max(max->x, p.x);
        max->y = std::max(max->y, p.y);
    }
}

// Reads little-endian fields from an image, never past its end.
class ImageReader {
public:
    // The reader keeps only a pointer to the image, so the image must outlive it. A null image is
    // fine with a size of 0, since no byte is then read.
    ImageReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    size_t remaining() const { return mSize - mAt; }
    size_t position() const { return mAt; }
    // No size check is made here: callers compare remaining() with what they need before they copy
    // or read.
    void copy(void* out, size_t bytes) {
        // An empty vector may hand over a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (bytes == 0) return;
        std::memcpy(out, mData + mAt, bytes);
        mAt += bytes;
    }
    template <class T>
    T read() {
        // Copying the bytes into a local lets a field start at any offset, whatever its alignment.
        // The bytes keep their order, so the host must be little-endian too.
        T value;
        copy(&value, sizeof(T));
        return value;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

bool contains(std::span<void* const> list, void* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// The number comes from the cell's address, so the reference must be to an element of the grid's
// own cell array and not to a copy.
size_t cellNumber(const cResourceCollisionGrid& grid, const cResourceCollisionGrid::CELL_T& cell) {
    return static_cast<size_t>(&cell - grid.getCells().data());
}

// An item binned into the cell: its points grow the cell's box, and the cell is one of its
// owner's.
void noteBinned(const cResourceCollisionGrid& grid, cCollisionGridBounds& bounds,
                const cResourceCollisionGrid::CELL_T& cell, uint16_t ownerId, const Vec3* points, int count) {
    const size_t number = cellNumber(grid, cell);
    for (int i = 0; i < count; ++i) bounds.grow(number, points[i]);
    // Cells are stored row by row: with 10 columns, cell 23 is column 3 of row 2.
    const uint32_t columns = grid.getHeader().mColumns;
    bounds.noteOwnerCell(ownerId, static_cast<uint32_t>(number % columns),
                         static_cast<uint32_t>(number / columns));
}

// The cell's box taken afresh from the items it lists.
void retakeCellBox(const cResourceCollisionGrid& grid, cCollisionGridBounds& bounds,
                   const cResourceCollisionGrid::CELL_T& cell) {
    const size_t number = cellNumber(grid, cell);
    const std::vector<Vec3>& vertices = grid.getVertices();
    const std::vector<uint32_t>& indices = grid.getTriangleIndices();
    const std::vector<uint32_t>& edges = grid.getEdgeIndices();
    // A cell's edge entry is the position of the edge's first index in this array, and the second
    // index follows at p + 1.
    bounds.clearBox(number);
    // Growing can never shrink a box, so after a removal the box is cleared and grown again from
    // what is still listed. The cell's lists must therefore already be trimmed when this runs.
    for (const uint32_t t : cell.mTriangles) {
        for (int k = 0; k < 3; ++k) bounds.grow(number, vertices[indices[size_t{t} * 3 + k]]);
    }
    for (const uint32_t p : cell.mEdges) {
        bounds.grow(number, vertices[edges[p]]);
        bounds.grow(number, vertices[edges[p + 1]]);
    }
    for (const uint32_t v : cell.mVertices) bounds.grow(number, vertices[v]);
}

// The cell boxes of a grid read from a file, taken from its lists. The boxes are trusted only
// when every listed item moves with the owner that removes it: owner vertex ranges apart, and
// each item's vertices in no owner's range or in that of the owner its first vertex finds in its
// cell. A file may break either, and an owner's later update would then move items that no
// removal of its own touched.
void rebuildCellBounds(const cResourceCollisionGrid& grid, cCollisionGridBounds& bounds) {
    using Grid = cResourceCollisionGrid;
    const std::vector<Grid::CELL_T>& cells = grid.getCells();
    const std::vector<Vec3>& vertices = grid.getVertices();
    const std::vector<uint32_t>& indices = grid.getTriangleIndices();
    const std::vector<uint32_t>& edges = grid.getEdgeIndices();
    const std::vector<Grid::OWNER_T>& owners = grid.getOwners();
    bounds.reset(cells.size());

    // Maps each vertex to the owner whose range holds it, with -1 for none. read() has already
    // checked that the ranges end within the vertices.
    std::vector<int32_t> vertexOwner(vertices.size(), -1);
    for (size_t id = 0; id < owners.size(); ++id) {
        const Grid::OWNER_T& owner = owners[id];
        for (uint32_t i = 0; i < owner.mVertexCount; ++i) {
            int32_t& slot = vertexOwner[owner.mFirstVertex + i];
            // A second owner claiming the same vertex means that the ranges overlap.
            if (slot >= 0) bounds.distrust();
            slot = static_cast<int32_t>(id);
        }
    }
    const uint32_t columns = grid.getHeader().mColumns;
    for (size_t c = 0; c < cells.size(); ++c) {
        const Grid::CELL_T& cell = cells[c];
        const uint32_t column = columns == 0 ? 0 : static_cast<uint32_t>(c % columns);
        const uint32_t row = columns == 0 ? 0 : static_cast<uint32_t>(c / columns);
        for (const uint16_t id : cell.mOwners) bounds.noteOwnerCell(id, column, row);
        const auto take = [&](const uint32_t* itemVertices, int count) {
            // The owner is looked up by the item's first vertex, just as removeOwnerFromCells does
            // it. If that finds owner 2 while the third vertex lies in owner 5's range, an update
            // of owner 5 would move the triangle without unbinning it, so the boxes are
            // distrusted.
            const int32_t owner = grid.findOwner(cell, itemVertices[0]);
            for (int k = 0; k < count; ++k) {
                const int32_t moves = vertexOwner[itemVertices[k]];
                if (moves >= 0 && moves != owner) bounds.distrust();
                bounds.grow(c, vertices[itemVertices[k]]);
            }
        };
        for (const uint32_t t : cell.mTriangles) take(&indices[size_t{t} * 3], 3);
        for (const uint32_t p : cell.mEdges) take(&edges[p], 2);
        for (const uint32_t v : cell.mVertices) take(&v, 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header

cResourceCollisionGrid::HEADER_T cResourceCollisionGrid::HEADER_T::compute(const Vec3& rangeMin,
                                                                           const Vec3& rangeMax, bool b3DMove,
                                                                           float cellSize) {
    HEADER_T h;
    // The plane must be chosen before toPlane is called, since it decides which coordinates are
    // kept.
    h.mPlane = b3DMove ? PLANE_XZ : PLANE_XY;
    h.mCellSize = cellSize;
    const Vec2 lo = h.toPlane(rangeMin);
    const Vec2 hi = h.toPlane(rangeMax);
    h.mOriginU = lo.x;
    h.mOriginV = lo.y;
    h.mColumns = computedCount(hi.x - lo.x, cellSize);
    h.mRows = computedCount(hi.y - lo.y, cellSize);
    // The centre is that of the whole cells and not of the range. For a range from 0 to 10 and
    // cells of 4, the two cells put it at 4 rather than 5.
    h.mCenterU = h.mOriginU + static_cast<float>(h.mColumns) * cellSize * 0.5f;
    h.mCenterV = h.mOriginV + static_cast<float>(h.mRows) * cellSize * 0.5f;
    return h;
}

// Turns two points of the plane into the packed cells that hold them. Both outputs are set on
// every path, and false means that the grid has no cells to visit.
bool cResourceCollisionGrid::HEADER_T::getCellRange(const Vec2& first, const Vec2& second, uint32_t* firstCell,
                                                    uint32_t* secondCell) const {
    *firstCell = 0;
    *secondCell = 0;
    if (!hasCells()) return false;
    // For another plane value both outputs stay equal, so forCells visits a single cell whatever
    // the points are.
    if (mPlane != PLANE_XY && mPlane != PLANE_XZ) return true;
    *firstCell = packCell(cellIndex(first.x, mOriginU, mCellSize, mColumns), cellIndex(first.y, mOriginV, mCellSize, mRows));
    *secondCell =
        packCell(cellIndex(second.x, mOriginU, mCellSize, mColumns), cellIndex(second.y, mOriginV, mCellSize, mRows));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Construction

cResourceCollisionGrid::cResourceCollisionGrid() : mpCellBounds(std::make_unique<cCollisionGridBounds>()) {
    // The draw object points back at its grid. The other constructors delegate to this one and
    // clone() builds on it, so each grid's draw object refers to itself and not to the grid it was
    // copied from.
    mDrawObject.mpGrid = this;
}

cResourceCollisionGrid::cResourceCollisionGrid(const HEADER_T& header) : cResourceCollisionGrid() {
    mHeader = header;
    mCells.resize(size_t{header.mColumns} * header.mRows);
    // The boxes are numbered like the cells, so they must be reset whenever the number of cells
    // changes.
    mpCellBounds->reset(mCells.size());
}

// Defined here, where cCollisionGridBounds is a complete type, as the unique_ptr needs that to
// delete it.
cResourceCollisionGrid::~cResourceCollisionGrid() = default;

const cCollisionGridBounds& cResourceCollisionGrid::getCellBounds() const {
    return *mpCellBounds;
}

// The caller may change the lists through this reference without the boxes hearing of it, so they
// are distrusted first. The column and row are not checked against the grid.
cResourceCollisionGrid::CELL_T& cResourceCollisionGrid::getCell(uint32_t column, uint32_t row) {
    mpCellBounds->distrust();
    return mCells[row * mHeader.mColumns + column];
}

cResourceCollisionGrid::cResourceCollisionGrid(const uint8_t* image, size_t size, const char* fileName)
    : cResourceCollisionGrid() {
    mbVisible = 1;
    // The boxes are not read from the image, so they are built from the lists once everything has
    // been read and checked.
    if (read(image, size)) {
        rebuildCellBounds(*this, *mpCellBounds);
        return;
    }
    // read() fills the members as it goes, so a failure can leave half a grid behind. Clearing
    // turns that into an empty grid, while mReadError keeps the reason.
    clear();
    if (mReadError == "version") {
        VX_WARNING("cResourceCollisionGrid: File version error");
    } else {
        VX_WARNING("cResourceCollisionGrid: File broken (%s): %s", fileName ? fileName : "", mReadError.c_str());
    }
}

void cResourceCollisionGrid::clear() {
    mHeader = HEADER_T();
    mVertices.clear();
    mIndices.clear();
    mEdges.clear();
    mNormals.clear();
    mOwners.clear();
    mCells.clear();
    mpCellBounds->reset(0);
}

// Reads the version, the header, the counts, the shared arrays, the owners and then one record per
// cell. Each size is checked before the memory for it is allocated, and each index before it is
// accepted, because the queries later use the indices unchecked. On failure the members are left
// as far as they got, and the constructor clears them.
bool cResourceCollisionGrid::read(const uint8_t* image, size_t size) {
    ImageReader in(image, image ? size : 0);
    if (in.remaining() < 4) {
        mReadError = "no version word";
        return false;
    }
    if (in.read<uint32_t>() != kVersion) {
        mReadError = "version";
        return false;
    }
    if (in.remaining() < sizeof(HEADER_T)) {
        mReadError = "header cut short";
        return false;
    }
    in.copy(&mHeader, sizeof(HEADER_T));
    if (!mHeader.hasCells()) return true;  // no cells and no geometry
    // The cell size is a divisor in every cell lookup. The negated comparison refuses NaN along
    // with zero and negative sizes.
    if (!(mHeader.mCellSize > 0.0f) || !std::isfinite(mHeader.mCellSize)) {
        mReadError = "cell size not positive and finite";
        return false;
    }
    const uint64_t cellCount = uint64_t{mHeader.mColumns} * mHeader.mRows;
    // Checked before the cells are allocated, since the product of the two counts comes straight
    // from the file.
    if (cellCount > kMaxCells) {
        mReadError = "more than 2048 x 2048 cells";
        return false;
    }

    if (in.remaining() < 16) {
        mReadError = "counts cut short";
        return false;
    }
    const uint32_t vertexCount = in.read<uint32_t>();
    const uint32_t indexCount = in.read<uint32_t>();
    const uint32_t edgeCount = in.read<uint32_t>();
    const uint32_t ownerCount = in.read<uint32_t>();
    if (indexCount % 3 != 0 || edgeCount % 2 != 0) {
        mReadError = "index counts not whole triangles and edges";
        return false;
    }
    const uint32_t triangleCount = indexCount / 3;
    // Summed in 64 bits, so 32-bit counts from the file cannot wrap to a small total. For 4
    // vertices, 6 indices and no edges it is 48 + 24 + 24 = 96 bytes, plus the owners. The check
    // ahead of the resizes keeps a short file from asking for huge arrays.
    const uint64_t arrayBytes = uint64_t{vertexCount} * 12 + uint64_t{indexCount} * 4 + uint64_t{edgeCount} * 4 +
                                uint64_t{triangleCount} * 12 + uint64_t{ownerCount} * kOwnerFileSize;
    if (arrayBytes > in.remaining()) {
        mReadError = "arrays past the end";
        return false;
    }

    mVertices.resize(vertexCount);
    in.copy(mVertices.data(), size_t{vertexCount} * 12);
    mIndices.resize(indexCount);
    in.copy(mIndices.data(), size_t{indexCount} * 4);
    mEdges.resize(edgeCount);
    in.copy(mEdges.data(), size_t{edgeCount} * 4);
    mNormals.resize(triangleCount);
    in.copy(mNormals.data(), size_t{triangleCount} * 12);
    // Indices are checked once here so that binning and the queries can use them directly.
    for (const uint32_t index : mIndices) {
        if (index >= vertexCount) {
            mReadError = "triangle vertex index past the vertices";
            return false;
        }
    }
    for (const uint32_t index : mEdges) {
        if (index >= vertexCount) {
            mReadError = "edge vertex index past the vertices";
            return false;
        }
    }
    mOwners.resize(ownerCount);
    for (OWNER_T& owner : mOwners) {
        // Only the first kOwnerFileSize bytes of the struct come from the file, so the stored
        // fields must stay at its start and in file order. The object pointer means nothing in a
        // file and is set to null.
        in.copy(&owner, kOwnerFileSize);
        owner.mpObject = nullptr;
        owner.mbPresent = true;
        // mFirstEdge is a position in the index array while mEdgeCount counts pairs, hence the
        // doubling: a first edge of 6 with 3 edges needs 12 indices.
        if (uint64_t{owner.mFirstVertex} + owner.mVertexCount > vertexCount ||
            uint64_t{owner.mFirstTriangle} + owner.mTriangleCount > triangleCount ||
            uint64_t{owner.mFirstEdge} + uint64_t{owner.mEdgeCount} * 2 > edgeCount) {
            mReadError = "owner range past its array";
            return false;
        }
    }

    // Every cell record takes at least 16 bytes: a file too short for them is refused before
    // the cells are made.
    if (vertexCount != 0 && cellCount * 16 > in.remaining()) {
        mReadError = "cell records past the end";
        return false;
    }
    mCells.resize(cellCount);
    // With no vertices the image carries no cell records, and the cells stay empty.
    if (vertexCount == 0) return true;
    for (CELL_T& cell : mCells) {
        if (in.remaining() < 16) {
            mReadError = "cell record cut short";
            return false;
        }
        const uint16_t owners = in.read<uint16_t>();
        // The second half-word of the record is skipped; it must still be read for the counts
        // after it to line up.
        in.read<uint16_t>();
        const uint32_t triangles = in.read<uint32_t>();
        const uint32_t edges = in.read<uint32_t>();
        const uint32_t vertices = in.read<uint32_t>();
        // Four triangles, two edges, three vertices and one owner take 2 + 9 * 4 = 38 bytes. The
        // widening to 64 bits comes before the additions, so they cannot wrap.
        const uint64_t listBytes =
            uint64_t{owners} * 2 + (uint64_t{triangles} + uint64_t{edges} + uint64_t{vertices}) * 4;
        if (listBytes > in.remaining()) {
            mReadError = "cell lists past the end";
            return false;
        }
        // The lists follow each other unaligned, hence the copies.
        cell.mOwners.resize(owners);
        in.copy(cell.mOwners.data(), size_t{owners} * 2);
        cell.mTriangles.resize(triangles);
        in.copy(cell.mTriangles.data(), size_t{triangles} * 4);
        cell.mEdges.resize(edges);
        in.copy(cell.mEdges.data(), size_t{edges} * 4);
        cell.mVertices.resize(vertices);
        in.copy(cell.mVertices.data(), size_t{vertices} * 4);
        // An edge entry needs room for both of its indices, so p + 1 is tested, in 64 bits to keep
        // the largest p from wrapping to 0.
        const bool ok =
            std::all_of(cell.mOwners.begin(), cell.mOwners.end(), [&](uint16_t id) { return id < ownerCount; }) &&
            std::all_of(cell.mTriangles.begin(), cell.mTriangles.end(),
                        [&](uint32_t t) { return t < triangleCount; }) &&
            std::all_of(cell.mEdges.begin(), cell.mEdges.end(),
                        [&](uint32_t p) { return uint64_t{p} + 1 < edgeCount; }) &&
            std::all_of(cell.mVertices.begin(), cell.mVertices.end(), [&](uint32_t v) { return v < vertexCount; });
        if (!ok) {
            mReadError = "cell entry past its array";
            return false;
        }
    }
    return true;
}

// Returns a new grid that the caller must delete. Geometry, lists and boxes are copied in full,
// but the owner records carry the same object pointers, so both grids report the same objects.
cResourceCollisionGrid* cResourceCollisionGrid::clone() const {
    auto* copy = new cResourceCollisionGrid();
    copy->mHeader = mHeader;
    copy->mVertices = mVertices;
    copy->mIndices = mIndices;
    copy->mEdges = mEdges;
    copy->mNormals = mNormals;
    copy->mOwners = mOwners;
    copy->mCells = mCells;
    *copy->mpCellBounds = *mpCellBounds;
    copy->mDrawObject.mColor = mDrawObject.mColor;
    // Visibility is not copied: like a grid built from a header, a clone starts hidden.
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Cells

template <class F>
void cResourceCollisionGrid::forCells(const Vec2& min, const Vec2& max, F&& visit) const {
    uint32_t first = 0;
    uint32_t last = 0;
    // Both ends of the range are visited, and min must not exceed max on either axis, or the loops
    // run over nothing. When both points are equal exactly one cell is visited.
    if (!mHeader.getCellRange(min, max, &first, &last)) return;
    for (uint32_t row = cellRow(first); row <= cellRow(last); ++row) {
        for (uint32_t column = cellColumn(first); column <= cellColumn(last); ++column) {
            visit(mCells[row * mHeader.mColumns + column]);
        }
    }
}

template <class F>
void cResourceCollisionGrid::forCellsMutable(const Vec2& min, const Vec2& max, F&& visit) {
    const auto* self = this;
    // The const_cast is sound because this method is not const, so the cells it reaches belong to
    // a grid that may be modified.
    self->forCells(min, max, [&](const CELL_T& cell) { visit(const_cast<CELL_T&>(cell)); });
}

// The pointers lead straight into the cell array and allow changes to the lists, hence the
// distrust. They go stale when that array is resized or cleared.
std::vector<cResourceCollisionGrid::CELL_T*> cResourceCollisionGrid::collectCells(const Vec2& min, const Vec2& max) {
    mpCellBounds->distrust();
    std::vector<CELL_T*> cells;
    forCellsMutable(min, max, [&](CELL_T& cell) { cells.push_back(&cell); });
    return cells;
}

int32_t cResourceCollisionGrid::findOwner(const CELL_T& cell, uint32_t vertex) const {
    // Only owners listed in this cell are considered, so an item's owner can be found only through
    // a cell that lists both. The first matching range wins.
    for (const uint16_t id : cell.mOwners) {
        if (id >= mOwners.size()) continue;
        const OWNER_T& owner = mOwners[id];
        // The subtraction is made only once vertex is known to be no smaller, and it avoids a sum
        // that could wrap. A first vertex of 10 and a count of 4 accept 13 but not 14.
        if (vertex >= owner.mFirstVertex && vertex - owner.mFirstVertex < owner.mVertexCount) return id;
    }
    return -1;
}

void* cResourceCollisionGrid::ownerObject(const CELL_T& cell, uint32_t vertex) const {
    const int32_t id = findOwner(cell, vertex);
    return id < 0 ? nullptr : mOwners[static_cast<uint32_t>(id)].mpObject;
}

bool cResourceCollisionGrid::isIgnored(const CELL_T& cell, uint32_t vertex, std::span<void* const> ignore) const {
    if (ignore.empty()) return false;
    // An item without an owner, or whose owner has no object, is looked up as null, so a null
    // entry in the list ignores all such items.
    return contains(ignore, ownerObject(cell, vertex));
}

// ---------------------------------------------------------------------------------------------
// Owners

void cResourceCollisionGrid::addCellOwner(CELL_T& cell, uint16_t ownerId) {
    // Removal and lookup work by id, so an owner is listed once per cell however many of its items
    // are binned there.
    if (std::find(cell.mOwners.begin(), cell.mOwners.end(), ownerId) == cell.mOwners.end()) {
        cell.mOwners.push_back(ownerId);
    }
}

// The vertex must already be in mVertices, since its stored position picks the cell. The clamped
// lookup gives exactly one cell when the grid has a known plane.
void cResourceCollisionGrid::binVertex(uint32_t vertex, uint16_t ownerId) {
    const Vec2 p = mHeader.toPlane(mVertices[vertex]);
    forCellsMutable(p, p, [&](CELL_T& cell) {
        addCellOwner(cell, ownerId);
        cell.mVertices.push_back(vertex);
        noteBinned(*this, *mpCellBounds, cell, ownerId, &mVertices[vertex], 1);
    });
}

// The position is that of the edge's first index in mEdges. The edge is listed in each cell under
// its bounding rectangle, including cells that a slanted edge does not cross.
void cResourceCollisionGrid::binEdge(uint32_t position, uint16_t ownerId) {
    const Vec3 ends[2] = {mVertices[mEdges[position]], mVertices[mEdges[position + 1]]};
    Vec2 min, max;
    planeBounds(mHeader, ends, 2, &min, &max);
    forCellsMutable(min, max, [&](CELL_T& cell) {
        addCellOwner(cell, ownerId);
        cell.mEdges.push_back(position);
        noteBinned(*this, *mpCellBounds, cell, ownerId, ends, 2);
    });
}

void cResourceCollisionGrid::binTriangle(uint32_t triangle, uint16_t ownerId) {
    const Vec3 t[3] = {mVertices[mIndices[triangle * 3]], mVertices[mIndices[triangle * 3 + 1]],
                       mVertices[mIndices[triangle * 3 + 2]]};
    // The normal follows the winding: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1). It is
    // computed again at each binning, so it stays right when an update moves the vertices.
    const Vec3 normal = Vec3::normalize(Vec3::cross(t[1] - t[0], t[2] - t[1]));
    // A new triangle is appended only when it is the next one, so new triangles must be binned in
    // ascending order. Later binnings overwrite the normal in place.
    if (triangle == mNormals.size()) {
        mNormals.push_back(normal);
    } else {
        mNormals[triangle] = normal;
    }
    Vec2 min, max;
    planeBounds(mHeader, t, 3, &min, &max);
    forCellsMutable(min, max, [&](CELL_T& cell) {
        addCellOwner(cell, ownerId);
        cell.mTriangles.push_back(triangle);
        noteBinned(*this, *mpCellBounds, cell, ownerId, t, 3);
    });
}

// Adds an owner's geometry, with indices counted from the start of its own vertices, or replaces
// what that id had before. All checks come before the first change, so refused input leaves the
// grid as it was.
bool cResourceCollisionGrid::addOwner(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                                      std::span<const uint32_t> edges, uint16_t ownerId, void* object) {
    const bool indicesOk =
        std::all_of(triangles.begin(), triangles.end(), [&](uint32_t i) { return i < vertices.size(); }) &&
        std::all_of(edges.begin(), edges.end(), [&](uint32_t i) { return i < vertices.size(); });
    if (!indicesOk || triangles.size() % 3 != 0 || edges.size() % 2 != 0 || vertices.size() > UINT16_MAX ||
        triangles.size() / 3 > UINT16_MAX || edges.size() / 2 > UINT16_MAX ||
        mVertices.size() + vertices.size() > UINT32_MAX || mIndices.size() + triangles.size() > UINT32_MAX ||
        mEdges.size() + edges.size() > UINT32_MAX) {
        VX_ERROR("cResourceCollisionGrid::addOwner: Index Error Owner:%d, (%zu vertices, %zu indices, %zu edge indices)",
                 ownerId, vertices.size(), triangles.size(), edges.size());
        return false;
    }
    if (ownerId < mOwners.size() && mOwners[ownerId].mbPresent) {
        // An owner added again (an object's collision switched off and on) takes back its own
        // ranges: appending each time would grow the arrays with every switch. Whatever of
        // its old geometry is still binned goes first; the stored vertices bound all of it.
        const OWNER_T old = mOwners[ownerId];
        Aabb bounds;
        // Accepted indices must name one of the owner's vertices, so an owner added here without
        // vertices has no triangles or edges to remove either.
        if (old.mVertexCount != 0) {
            Aabb::extend(&bounds, &mVertices[old.mFirstVertex], old.mVertexCount);
            removeOwnerFromCells(ownerId, bounds);
        }
        if (vertices.size() == old.mVertexCount && triangles.size() / 3 == old.mTriangleCount &&
            edges.size() / 2 == old.mEdgeCount) {
            // All vertices and indices are stored before anything is binned, because binning reads
            // both arrays to choose the cells.
            std::copy(vertices.begin(), vertices.end(), mVertices.begin() + old.mFirstVertex);
            for (size_t k = 0; k < triangles.size(); ++k)
                mIndices[size_t{old.mFirstTriangle} * 3 + k] = triangles[k] + old.mFirstVertex;
            for (size_t k = 0; k < edges.size(); ++k) mEdges[old.mFirstEdge + k] = edges[k] + old.mFirstVertex;
            for (uint32_t i = 0; i < old.mVertexCount; ++i) binVertex(old.mFirstVertex + i, ownerId);
            for (uint32_t i = 0; i < old.mEdgeCount; ++i) binEdge(old.mFirstEdge + i * 2, ownerId);
            for (uint32_t i = 0; i < old.mTriangleCount; ++i) binTriangle(old.mFirstTriangle + i, ownerId);
            mOwners[ownerId].mpObject = object;
            return true;
        }
        // Other counts: the old ranges are given back when they end the arrays (an owner
        // reshaped again and again stays at the end); otherwise they stay unused.
        if (old.mFirstVertex + old.mVertexCount == mVertices.size() &&
            size_t{old.mFirstTriangle} + old.mTriangleCount == mNormals.size() &&
            size_t{old.mFirstEdge} + size_t{old.mEdgeCount} * 2 == mEdges.size()) {
            // The normals are cut back together with the indices, so that mNormals.size() is again
            // the number of the next triangle, as binTriangle requires.
            mVertices.resize(old.mFirstVertex);
            mNormals.resize(old.mFirstTriangle);
            mIndices.resize(size_t{old.mFirstTriangle} * 3);
            mEdges.resize(old.mFirstEdge);
        }
    }
    const uint32_t base = static_cast<uint32_t>(mVertices.size());
    const uint32_t firstTriangle = static_cast<uint32_t>(mIndices.size() / 3);
    const uint32_t firstEdge = static_cast<uint32_t>(mEdges.size());
    // Local indices become indices into the shared array: with 100 vertices already stored, a
    // triangle 0, 1, 2 is kept as 100, 101, 102.
    for (const uint32_t index : triangles) mIndices.push_back(index + base);
    mVertices.insert(mVertices.end(), vertices.begin(), vertices.end());
    for (uint32_t v = base; v < mVertices.size(); ++v) binVertex(v, ownerId);
    for (const uint32_t index : edges) mEdges.push_back(index + base);
    // The step is 2 because p is a position in the index array and each edge takes two entries.
    for (uint32_t p = firstEdge; p < mEdges.size(); p += 2) binEdge(p, ownerId);
    for (uint32_t t = firstTriangle; t < mIndices.size() / 3; ++t) binTriangle(t, ownerId);

    // Ids need not arrive in order, so the array grows up to this id, and ids passed over get
    // default records.
    if (mOwners.size() <= ownerId) mOwners.resize(size_t{ownerId} + 1);
    OWNER_T& owner = mOwners[ownerId];
    owner.mFirstVertex = base;
    // The counts fit in 16 bits, as the checks at the top refuse more than UINT16_MAX of each.
    owner.mVertexCount = static_cast<uint16_t>(vertices.size());
    owner.mFirstTriangle = firstTriangle;
    owner.mTriangleCount = static_cast<uint16_t>(triangles.size() / 3);
    owner.mFirstEdge = firstEdge;
    owner.mEdgeCount = static_cast<uint16_t>(edges.size() / 2);
    owner.mpObject = object;
    owner.mbPresent = true;
    return true;
}

// Moves an owner's vertices while its triangles and edges keep their indices. previousBounds must
// cover the place where the geometry was last binned: a cell outside it would keep its old
// entries, and binning does not look for duplicates.
bool cResourceCollisionGrid::updateOwner(std::span<const Vec3> vertices, uint16_t ownerId,
                                         const Aabb& previousBounds) {
    if (ownerId >= mOwners.size() || !mOwners[ownerId].mbPresent) {
        VX_ERROR("cResourceCollisionGrid::updateOwner: Owner Not Found (%d)", ownerId);
        return false;
    }
    const OWNER_T owner = mOwners[ownerId];
    if (vertices.size() != owner.mVertexCount) {
        VX_ERROR("cResourceCollisionGrid::updateOwner: Vertex Count Error Owner:%d, (%d != %d)", ownerId,
                 static_cast<int>(vertices.size()), static_cast<int>(owner.mVertexCount));
        return false;
    }
    // Removal has to come before the binning below, or it would erase the fresh entries in any
    // cell that both bounds cover.
    removeOwnerFromCells(ownerId, previousBounds);
    std::copy(vertices.begin(), vertices.end(), mVertices.begin() + owner.mFirstVertex);
    for (uint32_t i = 0; i < owner.mVertexCount; ++i) binVertex(owner.mFirstVertex + i, ownerId);
    for (uint32_t i = 0; i < owner.mEdgeCount; ++i) binEdge(owner.mFirstEdge + i * 2, ownerId);
    for (uint32_t i = 0; i < owner.mTriangleCount; ++i) binTriangle(owner.mFirstTriangle + i, ownerId);
    return true;
}

// Unbins the owner's items from the cells under the box. Its record and its ranges in the shared
// arrays stay, so addOwner or updateOwner can bin it again later.
bool cResourceCollisionGrid::removeOwnerFromCells(uint16_t ownerId, const Aabb& box) {
    if (ownerId >= mOwners.size() || !mOwners[ownerId].mbPresent) {
        VX_ERROR("cResourceCollisionGrid::removeOwnerFromCells: Owner Not Found (%d)", ownerId);
        return false;
    }
    const Vec3 corners[2] = {box.mMin, box.mMax};
    Vec2 min, max;
    planeBounds(mHeader, corners, 2, &min, &max);
    forCellsMutable(min, max, [&](CELL_T& cell) {
        // The owner lookups run while the owner is still listed.
        std::erase_if(cell.mTriangles, [&](uint32_t t) { return findOwner(cell, mIndices[t * 3]) == ownerId; });
        // An edge belongs to the owner of its first vertex, the same rule that the queries use to
        // report objects.
        std::erase_if(cell.mEdges, [&](uint32_t p) { return findOwner(cell, mEdges[p]) == ownerId; });
        std::erase_if(cell.mVertices, [&](uint32_t v) { return findOwner(cell, v) == ownerId; });
        std::erase(cell.mOwners, ownerId);
        // The box is taken afresh only now, when the removed items have left all three lists.
        retakeCellBox(*this, *mpCellBounds, cell);
    });
    uint32_t first = 0;
    uint32_t last = 0;
    // The same rectangle of cells is reported to the boxes, so they know which cells this removal
    // reached.
    if (mHeader.getCellRange(min, max, &first, &last)) {
        mpCellBounds->noteOwnerRemoved(ownerId, cellColumn(first), cellRow(first), cellColumn(last),
                                       cellRow(last));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries

cResourceCollisionGrid::RAY_RESULT_T cResourceCollisionGrid::raycast(const RAY_QUERY_T& query) const {
    RAY_RESULT_T result;
    const Vec3& origin = query.mRay.mOrigin;
    const Vec3& direction = query.mRay.mDirection;
    // Distances count in lengths of the direction vector, here and for the hit position, so a
    // direction that is not of unit length scales mLength with it.
    const Vec3 end = origin + direction * query.mLength;
    const Vec3 ends[2] = {origin, end};
    Vec2 min, max;
    planeBounds(mHeader, ends, 2, &min, &max);

    float best = kNoHit;
    uint32_t bestTriangle = UINT32_MAX;
    const CELL_T* bestCell = nullptr;
    // The cells under the ray's bounding rectangle are visited, not only those it crosses, and in
    // grid order rather than along the ray. A hit therefore does not end the search; the nearest
    // one is kept.
    forCells(min, max, [&](const CELL_T& cell) {
        for (const uint32_t t : cell.mTriangles) {
            // Triangle t owns three consecutive indices: triangle 5 uses positions 15, 16 and 17.
            const uint32_t* index = &mIndices[t * 3];
            if (isIgnored(cell, index[0], query.mIgnore)) continue;
            float distance;
            if (intersectRayTriangle(mVertices[index[0]], mVertices[index[1]], mVertices[index[2]], origin, direction,
                                     &distance, best) &&
                distance <= query.mLength) {
                best = distance;
                bestTriangle = t;
                // The cell is kept along with the triangle because the owner is looked up among
                // that cell's owners.
                bestCell = &cell;
            }
        }
    });
    // Without a hit the result goes back with its default values.
    if (!bestCell) return result;
    const uint32_t* index = &mIndices[bestTriangle * 3];
    result.mDistance = best;
    result.mPosition = origin + direction * best;
    for (int i = 0; i < 3; ++i) result.mVertices[i] = mVertices[index[i]];
    result.mNormal = mNormals[bestTriangle];
    result.mpObject = ownerObject(*bestCell, index[0]);
    return result;
}

void* cResourceCollisionGrid::findOverlappingObject(const BOX_QUERY_T& query) const {
    const Vec3 corners[2] = {query.mBox.mMin, query.mBox.mMax};
    Vec2 min, max;
    planeBounds(mHeader, corners, 2, &min, &max);
    bool found = false;
    void* object = nullptr;
    forCells(min, max, [&](const CELL_T& cell) {
        // forCells cannot be stopped halfway, so after a hit the remaining cells return at once. A
        // separate flag is needed because the triangle found may have no object.
        if (found) return;
        for (const uint32_t t : cell.mTriangles) {
            const uint32_t* index = &mIndices[t * 3];
            if (isIgnored(cell, index[0], query.mIgnore)) continue;
            // Triangles facing along the direction are passed over. With a direction of (0,-1,0) a
            // floor with normal (0,1,0) gives -1 and is tested, while a ceiling with normal
            // (0,-1,0) gives 1 and is not. A zero direction tests every triangle.
            if (Vec3::dot(query.mDirection, mNormals[t]) <= 0.0f &&
                overlapTriangleAabb(mVertices[index[0]], mVertices[index[1]], mVertices[index[2]], query.mBox)) {
                found = true;
                object = ownerObject(cell, index[0]);
                return;
            }
        }
    });
    return object;
}

namespace {

// Moves *base by d (r - |d|) / |d| when |d| <= r; a distance of exactly 0 moves nothing.
bool pushAway(Vec3* base, const Vec3& d, float radius) {
    const float lengthSq = Vec3::lengthSq(d);
    if (!(lengthSq <= radius * radius) || lengthSq == 0.0f) return false;
    // With d = (3,0,0) and a radius of 5 the factor is 2/3, so the base moves by 2 and the
    // distance becomes 5.
    const float length = std::sqrt(lengthSq);
    *base += d * ((radius - length) / length);
    return true;
}

}  // namespace

// Handles a segment that starts behind the face and ends in front of it, by moving the base along
// the segment until the start lies on the plane. edges[i] must start at triangle[i].
bool pushSegmentThroughTriangle(Vec3* base, const Vec3& s0, const Vec3& s1, const Vec3 triangle[3],
                                const Vec3 edges[3], const Vec3& normal) {
    const Vec3 start = *base + s0;
    const Vec3 end = *base + s1;
    // c is how far the start lies behind the plane and k how far the segment travels along the
    // normal. For a floor at height 0 and a segment from height -1 to 3, c is 1 and k is 4, so the
    // base moves by a quarter of the segment. Requiring k > 0 also rules out a division by zero.
    const float c = Vec3::dot(normal, triangle[0] - start);
    const float k = Vec3::dot(normal, end - start);
    if (!(c > 0.0f && k > 0.0f && c <= k)) return false;
    for (int i = 0; i < 3; ++i) {
        // Each product tells on which side of an edge the segment passes; all three must agree for
        // it to go through the triangle.
        if (!(Vec3::dot(Vec3::cross(edges[i], start - triangle[i]), end - triangle[i]) >= 0.0f)) return false;
    }
    *base += (end - start) * (c / k);
    return true;
}

bool pushSphereFromFace(Vec3* base, const Vec3& offset, float radius, const Vec3& constraint,
                        const Vec3 triangle[3], const Vec3 edges[3], const Vec3& normal) {
    // The constraint limits which faces may push: pushCapsule gives the lower sphere an upward one
    // and the upper sphere a downward one. Walls at right angles to it pass for both.
    if (!(Vec3::dot(constraint, normal) >= 0.0f)) return false;
    const Vec3 center = *base + offset;
    const float t = Vec3::dot(center - triangle[0], normal);
    const float normalSq = Vec3::lengthSq(normal);
    // t carries the length of the normal, so both sides are compared as squares scaled alike, with
    // no square root needed. A centre behind the face is not pushed, and a zero normal is refused
    // before it is divided by.
    if (!(t >= 0.0f) || !(normalSq * radius * radius >= t * t) || normalSq == 0.0f) return false;
    for (int i = 0; i < 3; ++i) {
        // The cross product points out of the triangle across edge i, so the centre must project
        // strictly inside all three edges.
        if (!(Vec3::dot(Vec3::cross(edges[i], normal), center - triangle[i]) < 0.0f)) return false;
    }
    const float length = std::sqrt(normalSq);
    // With a unit normal, a radius of 1 and a centre 0.4 in front of the face, the move is 0.6
    // along the normal. A sphere that exactly touches gives no move and is not reported as pushed.
    const Vec3 move = normal * ((radius - t / length) / length);
    if (Vec3::lengthSq(move) == 0.0f) return false;
    *base += move;
    return true;
}

bool pushSphereFromEdge(Vec3* base, const Vec3& offset, float radius, const Vec3& start, const Vec3& edge) {
    const float edgeSq = Vec3::lengthSq(edge);
    if (edgeSq == 0.0f) return false;
    const Vec3 center = *base + offset;
    const float f = Vec3::dot(center - start, edge);
    // f / edgeSq is the place of the nearest point along the edge, from 0 to 1. Beyond either end
    // the edge does nothing.
    if (!(f >= 0.0f && f <= edgeSq)) return false;
    return pushAway(base, center - (start + edge * (f / edgeSq)), radius);
}

bool pushSphereFromVertex(Vec3* base, const Vec3& offset, float radius, const Vec3& point) {
    return pushAway(base, *base + offset - point, radius);
}

// Pushes an upright capsule out of the triangles, edges and vertices around it and sums the moves
// in mPush. Each move takes effect at once, so later items meet the capsule where earlier ones
// left it and the outcome depends on their order.
void cResourceCollisionGrid::pushCapsule(const CAPSULE_QUERY_T& query, PUSH_RESULT_T* result) const {
    result->mPush = Vec3();
    const CAPSULE_T& capsule = query.mCapsule;
    const float r = capsule.mRadius;
    const float h = capsule.mHalfLength;
    const float L = 2.0f * (h + r);
    // L is divided by below; the test refuses zero, negative, infinite and NaN sizes with no push.
    if (!(L > 0.0f) || !std::isfinite(L)) return;
    const float L2 = L * L;
    const Vec3 m(0.0f, L, 0.0f);
    // Heights on the axis are fractions of L, measured from base, the lowest point. With a radius
    // and half length of 0.5, L is 2, g is 0.25 and the sphere centres sit at 0.5 and 1.5. f is
    // 0.2475, so the segment used against faces runs from 0.495 to 1.505, slightly past both
    // centres.
    const float g = r / L;
    const float f = 0.99f * r / L;
    const Vec3 lowerSphere = m * g;
    const Vec3 upperSphere = m * (1.0f - g);
    const Vec3 segmentLow = m * f;
    const Vec3 segmentHigh = m * (1.0f - f);
    Vec3 base = capsule.mCenter - Vec3(0.0f, h + r, 0.0f);

    // Applies one item's move: keep-depth drops its z, the touched list takes the owner object.
    const auto apply = [&](const Vec3& moved, const CELL_T& cell, uint32_t vertex) {
        // The base is changed only here, so dropping z at this point holds the capsule's depth for
        // all kinds of push.
        Vec3 delta = moved - base;
        if (query.mbKeepDepth) delta.z = 0.0f;
        base += delta;
        result->mPush += delta;
        if (result->mpTouched) {
            // An object is added once for each item that pushes, so it can appear in the list
            // several times.
            if (void* object = ownerObject(cell, vertex)) result->mpTouched->push_back(object);
        }
    };
    // The inline part of the edge and vertex steps: the axis point against the item's point.
    const auto pushFromAxis = [&](Vec3* b, const Vec3& axisPoint, const Vec3& itemPoint) {
        return pushAway(b, axisPoint - itemPoint, r);
    };
    // The capsule lies within the box from base - (r, 0, r) to base + (r, L, r), and every push
    // below needs an item point within r of its axis, inside that box. An item whose bounds lie
    // wholly outside it (by a margin well above rounding) pushes nothing: most of a cell's floor
    // and walls are beside, below or above a character, so their exact tests are skipped.
    // Tested axis by axis, height first: the floor under a character lies below its capsule.
    const float margin = 0.1f + 0.01f * r;
    // Each fold asks whether all the points lie beyond the same side of the box. Points beyond
    // different sides do not count as apart, since an edge or a face between them may still cross
    // the capsule.
    const auto isApart = [&](const auto&... points) {
        return ((points.y < base.y - margin) && ...) || ((points.y > base.y + L + margin) && ...) ||
               ((points.x < base.x - r - margin) && ...) || ((points.x > base.x + r + margin) && ...) ||
               ((points.z < base.z - r - margin) && ...) || ((points.z > base.z + r + margin) && ...);
    };

    const float half = std::max(h, r);
    const Vec2 centre = mHeader.toPlane(capsule.mCenter);
    const cCollisionGridBounds& bounds = *mpCellBounds;
    forCells(centre - Vec2(half, half), centre + Vec2(half, half), [&](const CELL_T& cell) {
        // The same test over the whole cell's box: when it holds, every item below would be
        // passed over one by one, and with no push the capsule does not move meanwhile.
        const Vec3 reachMin(base.x - r - margin, base.y - margin, base.z - r - margin);
        // The reach is computed anew for each cell, because pushes in earlier cells have moved the
        // base.
        const Vec3 reachMax(base.x + r + margin, base.y + L + margin, base.z + r + margin);
        if (bounds.isApart(cellNumber(*this, cell), reachMin, reachMax)) return;
        for (const uint32_t t : cell.mTriangles) {
            const uint32_t* index = &mIndices[t * 3];
            // Tested in place: most triangles go no further, so their corners are copied only after.
            if (isApart(mVertices[index[0]], mVertices[index[1]], mVertices[index[2]])) continue;
            const Vec3 tri[3] = {mVertices[index[0]], mVertices[index[1]], mVertices[index[2]]};
            const Vec3& normal = mNormals[t];
            if (isIgnored(cell, index[0], query.mIgnore)) continue;
            // Only faces that do not point along the query direction push, so a zero direction
            // lets all of them through.
            if (Vec3::dot(query.mDirection, normal) > 0.0f) continue;
            const Vec3 edges[3] = {tri[1] - tri[0], tri[2] - tri[1], tri[0] - tri[2]};
            Vec3 moved = base;
            // The four pushes run in turn on the same moved base. The segment is tried in both
            // directions because the test accepts only a crossing from behind the face to its
            // front.
            bool pushed = pushSegmentThroughTriangle(&moved, segmentLow, segmentHigh, tri, edges, normal);
            pushed |= pushSegmentThroughTriangle(&moved, segmentHigh, segmentLow, tri, edges, normal);
            pushed |= pushSphereFromFace(&moved, lowerSphere, r, m, tri, edges, normal);
            pushed |= pushSphereFromFace(&moved, upperSphere, r, -m, tri, edges, normal);
            if (pushed) apply(moved, cell, index[0]);
        }
        for (const uint32_t p : cell.mEdges) {
            const uint32_t startIndex = mEdges[p];
            const Vec3& a = mVertices[startIndex];
            const Vec3& b = mVertices[mEdges[p + 1]];
            if (isApart(a, b)) continue;
            if (isIgnored(cell, startIndex, query.mIgnore)) continue;
            const Vec3 e = b - a;
            const float eSq = Vec3::lengthSq(e);
            if (eSq == 0.0f) continue;
            const float me = Vec3::dot(m, e);
            // c is the squared sine of the angle between the axis and the edge. For m = (0,2,0)
            // and e = (1,1,0) it is 1 - 4 / (4 * 2) = 0.5, and for an upright edge it is 0. The
            // formulas for te and ta divide by it, so nearly parallel edges are handled apart.
            const float c = 1.0f - (me * me) / (L2 * eSq);
            Vec3 moved = base;
            bool pushed = false;
            if (c < 1e-6f) {
                // s0 and s1 are the heights of the edge's ends as fractions of the axis. The edge
                // pushes here only if it overlaps the straight part between g and 1 - g; being
                // parallel, its start serves for the sideways distance.
                const float s0 = Vec3::dot(m, a - base) / L2;
                const float s1 = s0 + me / L2;
                const float lo = std::min(s0, s1);
                const float hi = std::max(s0, s1);
                if (hi > g && lo < 1.0f - g) pushed = pushFromAxis(&moved, base + m * s0, a);
            } else {
                const Vec3 w = a - base;
                const float mw = Vec3::dot(m, w);
                const float we = Vec3::dot(w, e);
                // te and ta are where the edge and the axis come closest to each other. With base
                // at the origin, m = (0,2,0), a = (-1,1,0.3) and e = (2,0,0), both are 0.5: the
                // points are (0,1,0) on the axis and (0,1,0.3) on the edge, 0.3 apart.
                const float te = ((mw * me) / (L2 * eSq) - we / eSq) / c;
                const float ta = (mw / L2 - (we * me) / (L2 * eSq)) / c;
                if (!(te >= 0.0f && te <= 1.0f && ta >= 0.0f && ta <= 1.0f)) continue;
                // Within the height of a cap the sphere's centre counts and not the axis point, so
                // the nearest point of the edge is found again for that centre.
                if (ta <= g) {
                    pushed = pushSphereFromEdge(&moved, lowerSphere, r, a, e);
                } else if (ta >= 1.0f - g) {
                    pushed = pushSphereFromEdge(&moved, upperSphere, r, a, e);
                } else {
                    pushed = pushFromAxis(&moved, base + m * ta, a + e * te);
                }
            }
            if (pushed) apply(moved, cell, startIndex);
        }
        for (const uint32_t vertex : cell.mVertices) {
            const Vec3& point = mVertices[vertex];
            if (isApart(point)) continue;
            if (isIgnored(cell, vertex, query.mIgnore)) continue;
            // v is the point's height as a fraction of L. With L = 2 and g = 0.25, a point 1.8
            // above the base gives 0.9 and is tested against the upper sphere, while one at 1.0 is
            // pushed sideways from the axis.
            const float v = Vec3::dot(point - base, m) / L2;
            if (!(v >= 0.0f && v <= 1.0f)) continue;
            Vec3 moved = base;
            bool pushed;
            if (v <= g) {
                pushed = pushSphereFromVertex(&moved, lowerSphere, r, point);
            } else if (v >= 1.0f - g) {
                pushed = pushSphereFromVertex(&moved, upperSphere, r, point);
            } else {
                pushed = pushFromAxis(&moved, base + m * v, point);
            }
            if (pushed) apply(moved, cell, vertex);
        }
    });
}

}  // namespace Vx
