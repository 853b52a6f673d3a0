#pragma once
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "system/Object.h"

class tRizavodi;

// One anchor of the cloth on its owner's body, as the owner describes it: where it sits, the
// direction the band's width runs in the owner's frame, the band's half-width factor there
// and how far it lags behind (0 or less: rigid).
struct RIZAVODI_ANCHOR_T {
    Vx::cAttachment mAttachment;
    Vx::Vec3 mDirection{0.0f, 1.0f, 0.0f};
    float mStream = 1.0f;
    float mFollowRate = 0.0f;
};

// An anchor point of the cloth: it follows its joint, and the point the band is drawn through
// (the tail) lags behind the body's turns along a short trail that the wind sways.
class cRizavodiPoint : public Vx::Object {
public:
    cRizavodiPoint(tRizavodi& ribbon, const RIZAVODI_ANCHOR_T& anchor);
    ~cRizavodiPoint() override = default;
    cRizavodiPoint(const cRizavodiPoint&) = default;
    cRizavodiPoint& operator=(const cRizavodiPoint&) = default;

    // Onto the attachment at once: tail and trail there, no sway.
    void reset();
    // Once a frame, with the owner's world matrix.
    void update();

    tRizavodi* mRibbon;
    Vx::cAttachment mAttachment;
    Vx::Vec3 mDirection;
    float mStream;
    float mFollowRate;
    Vx::Vec3 mPosition;
    Vx::Vec3 mWorldDirection{0.0f, 1.0f, 0.0f};
    Vx::Vec3 mTail;
    Vx::Vec3 mSway;
    Vx::Vec3 mBodyDirection;
    Vx::Vec3 mBodySmooth;
    // 0 until the first update measures it.
    float mBodyDistance = 0.0f;
    // Nearest first.
    Vx::Vec3 mTrail[4];
};
