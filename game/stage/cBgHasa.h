#pragma once
#include <cstdint>

#include "math/Vector.h"

class iBgObject;

// A drying rack of the village: its number among the racks and its stage object (not owned).
// The stage shows its rice sets from the paddy's fill counts. The farming heroine finds the
// racks by where they stand and asks the one she targets to take the bundle she carries.
class cBgHasa {
public:
    // A rack holds two bundles.
    static constexpr uint8_t kBundleCapacity = 2;

    cBgHasa(uint8_t index, iBgObject* object) : mIndex(index), mpObject(object) {}

    // Where the rack stands in the world: its object's position, the origin without one.
    Vx::Vec3 getPosition() const;
    // The paddy's count of bundles hanging on this rack; capacity (full) without a paddy.
    uint8_t getBundleCount() const;
    // The rack takes a carried bundle when it has room; the request is kept for the stage's
    // rice sets to show. False when full.
    bool takeBundle();

    uint8_t mIndex;
    iBgObject* mpObject;
    // Bundles asked to hang here since the stage last looked.
    uint8_t mTakeRequests = 0;
};
