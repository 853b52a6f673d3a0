#include "collision/cResourceCollisionGrid.h"

#include <cmath>

namespace Vx {

cResourceCollisionGrid::cResourceCollisionGrid(const HEADER_T& header) : mHeader(header) {
    mCells.resize(size_t{header.mColumns} * header.mRows);
}

uint32_t cResourceCollisionGrid::cellIndex(float coordinate, float origin, float cellSize, uint16_t count) {
    const float quotient = (coordinate - origin) / cellSize;
    // Truncation toward zero, with the quotients a 32-bit integer cannot hold saturated first
    // and NaN taken as 0, so every point lands inside the grid.
    int32_t index;
    if (std::isnan(quotient)) {
        index = 0;
    } else if (quotient >= 2147483648.0f) {
        index = INT32_MAX;
    } else if (quotient <= -2147483648.0f) {
        index = INT32_MIN;
    } else {
        index = static_cast<int32_t>(quotient);
    }
    if (index < 0) return 0;
    const int32_t last = int32_t{count} - 1;
    return static_cast<uint32_t>(index > last ? last : index);
}

bool cResourceCollisionGrid::getCellRange(const Vec2& first, const Vec2& second, uint32_t* firstCell,
                                          uint32_t* secondCell) const {
    if (!hasCells()) {
        *firstCell = 0;
        *secondCell = 0;
        return false;
    }
    const HEADER_T& h = mHeader;
    *firstCell = packCell(cellIndex(first.x, h.mOriginU, h.mCellSize, h.mColumns),
                          cellIndex(first.y, h.mOriginV, h.mCellSize, h.mRows));
    *secondCell = packCell(cellIndex(second.x, h.mOriginU, h.mCellSize, h.mColumns),
                           cellIndex(second.y, h.mOriginV, h.mCellSize, h.mRows));
    return true;
}

}  // namespace Vx
