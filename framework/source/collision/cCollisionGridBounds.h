#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "collision/Aabb.h"
#include "math/Vector.h"

namespace Vx {

// The box around the items (triangles, edges and vertices) listed in each cell of a collision
// grid, so that a query can pass over a cell all of whose points lie outside its reach without
// reading the items. The grid keeps the boxes as its lists and vertices change:
// - a box only ever holds more than its cell's items: binning an item grows it, and removing
//   items takes it afresh from what stays;
// - a cell holding a point with a NaN coordinate gets the unbounded box, as a NaN point is never
//   outside anything;
// - each owner's cells since it was last removed whole are kept, so that a removal under a box
//   that leaves some of its items behind is seen: those items would later move with their
//   owner's vertices and leave their cells' boxes behind. From then on, and likewise once cells
//   are handed out to change by hand, the boxes are not trusted and nothing is passed over.
class cCollisionGridBounds {
public:
    // Empty boxes for the cells, no owners, trusted.
    void reset(size_t cellCount);

    bool isTrusted() const { return mbTrusted; }
    void distrust() { mbTrusted = false; }

    const Aabb& getBox(size_t cell) const { return mBoxes[cell]; }
    // Whether the cell's points may be passed over: the boxes are trusted and the cell's box
    // lies wholly outside (min, max) on some axis.
    bool isApart(size_t cell, const Vec3& min, const Vec3& max) const {
        if (!mbTrusted) return false;
        const Aabb& box = mBoxes[cell];
        return box.mMax.y < min.y || box.mMin.y > max.y || box.mMax.x < min.x || box.mMin.x > max.x ||
               box.mMax.z < min.z || box.mMin.z > max.z;
    }

    // Grows the cell's box by the point.
    void grow(size_t cell, const Vec3& point) {
        Aabb& box = mBoxes[cell];
        if (point.x != point.x || point.y != point.y || point.z != point.z) {
            box.mMin = Vec3(-kInfinity, -kInfinity, -kInfinity);
            box.mMax = Vec3(kInfinity, kInfinity, kInfinity);
            return;
        }
        box.mMin =
            Vec3(std::min(box.mMin.x, point.x), std::min(box.mMin.y, point.y), std::min(box.mMin.z, point.z));
        box.mMax =
            Vec3(std::max(box.mMax.x, point.x), std::max(box.mMax.y, point.y), std::max(box.mMax.z, point.z));
    }
    void clearBox(size_t cell) { mBoxes[cell] = Aabb(); }

    // The owner was binned into cell (column, row).
    void noteOwnerCell(uint16_t ownerId, uint32_t column, uint32_t row);
    // The owner was removed from the cells of columns first..last and rows first..last: when it
    // was binned anywhere else, some of its items stay behind and the boxes are no longer
    // trusted; otherwise it is listed nowhere now.
    void noteOwnerRemoved(uint16_t ownerId, uint32_t firstColumn, uint32_t firstRow, uint32_t lastColumn,
                          uint32_t lastRow);

private:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The cells where an owner was binned since it was last removed whole; none when first >
    // last.
    struct OWNER_CELLS_T {
        uint32_t mFirstColumn = UINT32_MAX;
        uint32_t mFirstRow = UINT32_MAX;
        uint32_t mLastColumn = 0;
        uint32_t mLastRow = 0;
    };

    std::vector<Aabb> mBoxes;
    std::vector<OWNER_CELLS_T> mOwners;
    bool mbTrusted = true;
};

}  // namespace Vx
