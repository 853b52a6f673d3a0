#pragma once
#include <cstdint>

#include "math/Vector.h"

class iBgObject;

// A drying rack of the village: its number among the racks and its stage object (not owned).
// The paddy keeps how many bundles hang on each rack; the stage shows its rice sets from that.
// The farming heroine finds the racks by where they stand and hangs the bundle she carries on
// the one she targets.
//
// A village may place more rack objects than the paddy keeps counts for: those racks stay
// empty and take nothing.
class cBgHasa {
public:
    // A rack holds two bundles.
    static constexpr uint8_t kBundleCapacity = 2;
    // Hanging a bundle teaches the hanging skill this much.
    static constexpr uint8_t kXpCategory = 5;
    static constexpr float kXpPerBundle = 50.0f;

    cBgHasa(uint8_t index, iBgObject* object) : mIndex(index), mpObject(object) {}
    virtual ~cBgHasa() = default;
    cBgHasa(const cBgHasa&) = default;
    cBgHasa& operator=(const cBgHasa&) = default;

    // Where the rack stands in the world: its object's position, the origin without one.
    Vx::Vec3 getPosition() const;
    // The paddy's count of bundles hanging on this rack; capacity (full) without a paddy or
    // without a count for this rack.
    uint8_t getBundleCount() const;
    // Hangs one bundle: the paddy's count rises and the hanging skill gains experience. False
    // (nothing changes, the heroine keeps her bundle) when the rack is full or has no count.
    bool hang();

    uint8_t mIndex;
    iBgObject* mpObject;
};
