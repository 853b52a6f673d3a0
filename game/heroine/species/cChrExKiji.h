#pragma once
#include <cstdint>

#include "character/iChrEx.h"
#include "heroine/species/cChrExHover.h"
#include "math/Vector.h"
#include "sound/cAudioFlap.h"

// The pheasant: hovers like the sparrow, flaps audibly, hovers over its target and flies to
// points it chooses.
class cChrExKiji : public iChrEx {
public:
    // Beyond these distances (horizontal, vertical) a target is not hovered over.
    static constexpr float kHoverReach = 1000.0f;
    static constexpr float kHoverReachUp = 800.0f;
    // The hover point's height above the target's head.
    static constexpr float kHoverHeight = 250.0f;
    // flyOverTarget's duration runs from min at this distance to max this much farther.
    static constexpr float kNearFlight = 300.0f;
    static constexpr float kFlightSpan = 700.0f;
    // The flap sounds and their joint.
    static constexpr int16_t kFlapSounds[3] = {553, 554, 555};
    static constexpr const char* kFlapJoint = "L_Wing_4";

    // choosePoint's base point: the AI's home, or the target's ground.
    enum : uint8_t { BASE_HOME = 0, BASE_TARGET = 1 };

    struct HOVER_TARGET_T {
        tCharacter* mpTarget = nullptr;
        Vx::Vec3 mPoint;
    };

    explicit cChrExKiji(tCharacter& owner);
    ~cChrExKiji() override;

    void reset() override { mHover.reset(); }
    // The flap emitter (set up once the wing joint exists), then the hover wobble.
    void updateA() override;

    // The current target and the point above it to hover at; no target when it is too far,
    // or a ceiling leaves no room there.
    HOVER_TARGET_T findHoverTarget() const;
    // Eases the position to the hover point over a duration between min and max by the
    // distance; answers the duration, 0 without a hover target.
    float flyOverTarget(int32_t minFrames, int32_t maxFrames);
    // Chooses a point to one side of the base point, raised and spread at random; false
    // without a base point (any mode but 0 and 1) or when the stage blocks the way.
    bool choosePoint(uint8_t mode, float distance);
    // The chosen point lies in front of the bird.
    bool isPointAhead() const;
    // Eases the centre onto the chosen point; answers the duration (60 to 180 frames).
    float flyToPoint();
    void applyHover() { mHover.apply(mOwner); }

    Vx::Vec3 mPoint;
    cAudioFlap mFlap;
    cChrExHover mHover;

private:
    // Eases each axis of the position to its target over the frames.
    void easePositionTo(const Vx::Vec3& target, float frames);
};
