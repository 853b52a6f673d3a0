#pragma once
#include <cstdint>

#include "math/Vector.h"

// A guide cursor over the village's field: the HUD script that shows it, its target and the
// index of its position. A request places it at a world point for one frame: the stage's
// update takes the request, and the cursor shows where it was asked to until the next update
// finds none. The HUD side of the cursors comes later.
class iBHO_GuideCursor {
public:
    iBHO_GuideCursor(uint32_t hudScript, uint8_t target, uint8_t positionIndex)
        : mHudScript(hudScript), mTarget(target), mPositionIndex(positionIndex) {}
    virtual ~iBHO_GuideCursor() = default;
    iBHO_GuideCursor(const iBHO_GuideCursor&) = delete;
    iBHO_GuideCursor& operator=(const iBHO_GuideCursor&) = delete;

    // Asks for the cursor at the world point this frame.
    void showAt(const Vx::Vec3& point) {
        mRequestPoint = point;
        mbRequested = 1;
    }
    virtual void update() {
        mbShown = mbRequested;
        if (mbShown) mPoint = mRequestPoint;
        mbRequested = 0;
    }
    bool isShown() const { return mbShown != 0; }
    bool isRequested() const { return mbRequested != 0; }
    const Vx::Vec3& getPoint() const { return mPoint; }
    const Vx::Vec3& getRequestPoint() const { return mRequestPoint; }

    uint32_t mHudScript;
    uint8_t mTarget;
    uint8_t mPositionIndex;

private:
    Vx::Vec3 mPoint;
    Vx::Vec3 mRequestPoint;
    uint8_t mbShown = 0;
    uint8_t mbRequested = 0;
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
