#pragma once
#include <cstdint>

#include "flow/cResourceCsvWMLandmark.h"

// One landmark of the world map: its row of the landmark table and which of its floors the
// heroine has reached. The world-map screen keeps one per row and names the selected one to
// the in-game process.
class cLandmark {
public:
    virtual ~cLandmark() = default;

    // Whether floor j (0-31) is unlocked; floors past 31 never are.
    bool isFloorUnlocked(size_t floor) const { return floor < 32 && (mFloorBits & (1u << floor)) != 0; }

    // The table's row, not owned.
    const cResourceCsvWMLandmark::LANDMARK_T* mpData = nullptr;
    // Bit j: floor j's stage was reached (bit 0 set whenever the landmark has floors).
    uint32_t mFloorBits = 0;
};
