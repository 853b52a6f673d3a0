#pragma once
#include <cstdint>

#include "math/Vector.h"

// What an attack or a shot aims at: a character's target point or another shot.
class cAttackTarget {
public:
    enum : uint8_t { KIND_NONE = 0, KIND_CHARACTER = 1, KIND_SHOT = 2 };

    void clear() {
        mKind = KIND_NONE;
        mpTarget = nullptr;
    }
    // The target's world position: a target point's position, a shot's aim position (where
    // it was at its last phase B).
    // False for no target.
    bool getPosition(Vx::Vec3& out) const;
    // Drops the reference once its object no longer holds: a target point whose character is
    // not new or live or not targetable, or whose point is not in use and live or is hidden;
    // a shot whose task is not new or live, or that is finishing with no finish time left.
    void validate();

    uint8_t mKind = KIND_NONE;
    // A CHR_TARGET_POINT_T (kind 1) or an iShot (kind 2); not owned.
    const void* mpTarget = nullptr;
};
