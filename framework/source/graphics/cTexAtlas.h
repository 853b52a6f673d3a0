#pragma once
#include <cstdint>

#include "math/Vector.h"

namespace Vx {

// A sprite-sheet animation: the cell moves by steps in one of three modes and the two cells
// before it are kept.
class cTexAnimation {
public:
    enum MODE : uint8_t { MODE_CLAMP = 1, MODE_LOOP = 2, MODE_RANDOM = 3 };

    // Shifts the history and moves the current cell: clamp to the first or last cell, loop
    // around, or pick a random cell. With no columns or no rows the cell stays 0.
    void step(int8_t delta);

    uint8_t mMode = 0;
    uint8_t mColumns = 0;
    uint8_t mRows = 0;
    uint8_t mCell = 0;
    uint8_t mPrevious = 0;
    uint8_t mBeforePrevious = 0;
};

// A grid of cells on a texture: where each cell's corners lie in texture coordinates,
// mirrored by the flip bits (bit 0 in u, bit 1 in v).
class cTexAtlas {
public:
    // Corners 0-3 are top-left, bottom-left, top-right, bottom-right of the cell (above 3
    // counts as 0). No columns gives the origin.
    Vec2 getCorner(uint32_t cell, uint32_t corner) const;

    float mOriginU = 0.0f;
    float mOriginV = 0.0f;
    float mCellWidth = 0.0f;
    float mCellHeight = 0.0f;
    uint8_t mColumns = 0;
    uint8_t mFlip = 0;
};

}  // namespace Vx
