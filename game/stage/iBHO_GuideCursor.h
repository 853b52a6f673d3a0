#pragma once
#include <cstdint>

// A guide cursor over the village's field: the HUD script that shows it, its target and the
// index of its position. So far the base holds these and updates nothing; the cursors' own
// behaviour comes later.
class iBHO_GuideCursor {
public:
    iBHO_GuideCursor(uint32_t hudScript, uint8_t target, uint8_t positionIndex)
        : mHudScript(hudScript), mTarget(target), mPositionIndex(positionIndex) {}
    virtual ~iBHO_GuideCursor() = default;
    iBHO_GuideCursor(const iBHO_GuideCursor&) = delete;
    iBHO_GuideCursor& operator=(const iBHO_GuideCursor&) = delete;

    virtual void update() {}

    uint32_t mHudScript;
    uint8_t mTarget;
    uint8_t mPositionIndex;
};

// The soilwork cursor and the manuring cursor.
class cBHO_GuideCursor_Soilwork : public iBHO_GuideCursor {
public:
    using iBHO_GuideCursor::iBHO_GuideCursor;
};
class cBHO_GuideCursor_Manuring : public iBHO_GuideCursor {
public:
    using iBHO_GuideCursor::iBHO_GuideCursor;
};
