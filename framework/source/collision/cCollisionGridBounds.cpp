/*
 * Keeps the bookkeeping that decides whether a grid's cell boxes can still be relied on. Binning
 * widens an owner's range of cells, and a removal either clears that range or, if it reaches too
 * little, ends the trust until reset().
 */
#include "collision/cCollisionGridBounds.h"

#include <algorithm>

namespace Vx {

void cCollisionGridBounds::reset(size_t cellCount) {
    mBoxes.assign(cellCount, Aabb());
    mOwners.clear();
    mbTrusted = true;
}

void cCollisionGridBounds::noteOwnerCell(uint16_t ownerId, uint32_t column, uint32_t row) {
    // New entries start with first above last, so the first cell noted sets the range exactly.
    if (mOwners.size() <= ownerId) mOwners.resize(size_t{ownerId} + 1);
    OWNER_CELLS_T& cells = mOwners[ownerId];
    cells.mFirstColumn = std::min(cells.mFirstColumn, column);
    cells.mFirstRow = std::min(cells.mFirstRow, row);
    cells.mLastColumn = std::max(cells.mLastColumn, column);
    cells.mLastRow = std::max(cells.mLastRow, row);
}

void cCollisionGridBounds::noteOwnerRemoved(uint16_t ownerId, uint32_t firstColumn, uint32_t firstRow,
                                            uint32_t lastColumn, uint32_t lastRow) {
    if (ownerId >= mOwners.size()) return;
    OWNER_CELLS_T& cells = mOwners[ownerId];
    if (cells.mFirstColumn > cells.mLastColumn || cells.mFirstRow > cells.mLastRow) return;
    // An owner binned in columns 2 to 5 but removed from 2 to 4 may remain in column 5.
    if (cells.mFirstColumn < firstColumn || cells.mLastColumn > lastColumn || cells.mFirstRow < firstRow ||
        cells.mLastRow > lastRow) {
        mbTrusted = false;
        return;
    }
    cells = OWNER_CELLS_T();
}

}  // namespace Vx
