#pragma once
#include <cmath>
#include <cstdint>

#include "math/Quaternion.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"

namespace Vx {

class cModel;

// Turns one joint (a head) toward a target point within a cone, fading in and out, and moves
// an eye material's scroll phases so that the pupils follow.
class cLookat {
public:
    cLookat(cModel* model, uint16_t joint);
    virtual ~cLookat() = default;

    // The renderer's look-at setting for the current view: owners enable their look-ats by it.
    static inline uint8_t sbViewEnable = 1;

    // Runs after the joint's transform offset: turns the joint, recomputes its matrices and
    // moves the eyes. dt in frames.
    void update(float dt);

    // Brings the target into model space, moves the smoothed target and the fade; true when
    // the look-at acts this frame.
    bool updateTarget(float dt, const Vec3& eye);
    // The model-space turn from the forward axis toward the smoothed target, limited to the
    // cone and weighted by the fade; the identity when the target is at the eye.
    Quaternion calcRotation(const Vec3& eye, const Vec3& forward) const;
    // A unit direction limited to the given angle around a unit axis.
    static Vec3 clampToCone(const Vec3& axis, const Vec3& direction, float limit);
    void updateEyes();

    cModel* mpModel = nullptr;
    uint16_t mJoint = 0;
    Vec3 mEyePosition{0.0f, 0.0f, 0.0f};
    Vec3 mForward{0.0f, 0.0f, 1.0f};
    float mReach = 500.0f;
    float mWideAngle = 2.0943952f;
    float mWeight = 1.0f;
    float mCone = 1.0471976f;
    float mHeadWeight = 1.0f;
    int16_t mEyeMaterial = -1;
    float mEyeYawRange = 2.0943952f;
    float mEyePitchRange = 1.3089969f;
    cRangeValue<Vec2> mEyeOffsetRange{Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f)};
    float mEyeYawScale = 1.5707964f;
    float mEyePitchScale = 0.7853982f;
    float mEyeWeight = 1.0f;
    uint8_t mbEnable = 1;
    uint8_t mbSmooth = 1;
    // World space; NaN for none.
    Vec3 mTarget{NAN, NAN, NAN};
    // Model space.
    Vec3 mSmoothedTarget{0.0f, 0.0f, 0.0f};
    // The look-at's strength, 0 to 1.
    cEasing<float> mFade;
};

}  // namespace Vx
