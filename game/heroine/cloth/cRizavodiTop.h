#pragma once
#include <cstdint>
#include <memory>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "system/Object.h"

class cRizavodiPoint;
class tRizavodi;

// A free end of the cloth: a chain of points hanging from the first or the last anchor,
// stepped as a rope in the wind. The chain is allocated once; the far end always runs its
// 24 points.
class cRizavodiTop : public Vx::Object {
public:
    enum : uint8_t { END_FAR = 0, END_TIP = 1 };
    static constexpr uint32_t kBaseCount = 24;
    // The whole length the links share.
    static constexpr float kClothLength = 150.0f;

    // Displayed, previous and current position, and velocity.
    struct CHAIN_POINT_T {
        Vx::Vec3 mDisplay;
        Vx::Vec3 mPrevious;
        Vx::Vec3 mCurrent;
        Vx::Vec3 mVelocity;
    };

    // The far end's hanging direction (the tip's mirrors x).
    static const Vx::Vec3 kFarDirection;
    static const Vx::Vec3 kTipDirection;

    cRizavodiTop(tRizavodi& ribbon, cRizavodiPoint& anchor, uint8_t end = END_FAR);
    ~cRizavodiTop() override;
    cRizavodiTop(const cRizavodiTop&) = delete;
    cRizavodiTop& operator=(const cRizavodiTop&) = delete;

    // Every point onto the anchor, at rest (the chain is allocated on the first call).
    virtual void init();
    virtual void update();
    virtual void setState(uint8_t state) { (void)state; }
    virtual uint32_t getCount() const { return kBaseCount; }

    // Coils the chain around the owner (a successful guard), then retargets the link length.
    void wrap(const Vx::Matrix& m);
    // Eases the link length from the chain's mean link toward an even share of the cloth's
    // length over the points in use.
    void retargetLinkLength();
    // The chain's point, or null past its capacity.
    const CHAIN_POINT_T* getPoint(uint32_t index) const {
        return index < mCapacity ? &mChain[index] : nullptr;
    }
    uint32_t getCapacity() const { return mCapacity; }

    uint8_t mEnd;
    tRizavodi* mRibbon;
    cRizavodiPoint* mAnchor;
    Vx::Vec3 mAnchorPrev;
    Vx::Vec3 mRoot;
    Vx::Vec3 mDirection;
    Vx::Vec3 mBendNormal{0.0f, 1.0f, 0.0f};
    std::unique_ptr<CHAIN_POINT_T[]> mChain;
    Vx::cEasing<float> mLinkLength;

protected:
    // The chain's size for this end, allocated once.
    void allocate(uint32_t capacity);
    // The rope step and rigid follow of the stowed cloth.
    void updateRope();

    uint32_t mCapacity = 0;
};
