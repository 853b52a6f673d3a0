#pragma once
#include <cmath>
#include <cstdint>

#include "math/Vector.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"

namespace Vx {

class cModel;

// Turns one joint toward a target point and moves an eye material's scroll phases with it.
// The turn itself is not built yet: running it leaves the joint alone.
class cLookat {
public:
    cLookat(cModel* model, uint16_t joint);
    virtual ~cLookat() = default;

    // The renderer's look-at setting for the current view: owners enable their look-ats by it.
    static inline uint8_t sbViewEnable = 1;

    // Runs after the joint's transform offset; nothing yet.
    void update(float dt) { (void)dt; }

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
    Vec3 mTarget{NAN, NAN, NAN};
    Vec3 mSmoothedTarget{0.0f, 0.0f, 0.0f};
    cEasing<float> mFade;
};

}  // namespace Vx
