/*
 * Moves an animation through the cells of a grid and turns a cell number into texture coordinates;
 * cells are counted row by row from the origin.
 */
#include "graphics/cTexAtlas.h"

#include "system/cRandomPool.h"

namespace Vx {

void cTexAnimation::step(int8_t delta) {
    mBeforePrevious = mPrevious;
    mPrevious = mCell;
    const int32_t cells = static_cast<int32_t>(mColumns) * mRows;
    if (cells == 0) {
        // Atlases come from effect files: an empty grid has only cell 0.
        mCell = 0;
        return;
    }
    const int32_t last = cells - 1;
    int32_t cell = mCell;
    switch (mMode) {
        case MODE_CLAMP:
            // Added in 32 bits, so a step below 0 is seen as negative instead of wrapping in the
            // 8-bit cell.
            cell += delta;
            cell = cell < 0 ? 0 : (cell > last ? last : cell);
            break;
        case MODE_LOOP:
            cell += delta;
            // The overshoot is dropped: with 8 cells, cell 6 stepped by 5 goes to 0, not 3.
            if (cell < 0) cell = last;
            else if (cell > last) cell = 0;
            break;
        case MODE_RANDOM:
            cell = randomInt(0, last);
            break;
        default:
            break;
    }
    mCell = static_cast<uint8_t>(cell);
}

Vec2 cTexAtlas::getCorner(uint32_t cell, uint32_t corner) const {
    static constexpr uint32_t kCornerBits[4] = {0, 2, 1, 3};
    if (mColumns == 0) return Vec2{mOriginU, mOriginV};
    // Bit 0 means right and bit 1 bottom, so flipping is an exclusive or: corner 1 (bits 2) with
    // flip 1 becomes 3, the bottom right.
    const uint32_t bits = kCornerBits[corner < 4 ? corner : 0] ^ (mFlip & 3u);
    float u = mOriginU + static_cast<float>(cell % mColumns) * mCellWidth;
    float v = mOriginV + static_cast<float>(cell / mColumns) * mCellHeight;
    if ((bits & 1) != 0) u += mCellWidth;
    if ((bits & 2) != 0) v += mCellHeight;
    return Vec2{u, v};
}

}  // namespace Vx
