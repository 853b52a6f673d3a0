#pragma once
#include <cstdint>

#include "character/iChrEx.h"
#include "math/Quaternion.h"
#include "math/Vector.h"
#include "math/cEasing.h"

class cChrAccessory;

// The Zuro: a small companion that flies a half-circle arc from the heroine to a point and
// back, spinning the object she carries in accessory slot 7 on the way.
class cChrExZuro : public iChrEx {
public:
    static constexpr uint32_t kAccessorySlot = 7;
    // The spin of the carried object: out over 20 frames a turn, back three turns in all.
    static constexpr float kOutSpinFrames = 20.0f;
    static constexpr float kOutSpin = -360.0f;
    static constexpr float kBackSpin = -1080.0f;

    explicit cChrExZuro(tCharacter& owner);
    ~cChrExZuro() override;

    void reset() override;
    // Along the arc while the progress plays.
    void updateA() override;

    // From the carried object (or the player's centre) to the target over the duration,
    // hidden past half way.
    void flyTo(const Vx::Vec3& target, float duration);
    // From where it is to the player's "Sword" joint over the duration, shown all the way.
    void flyBack(float duration);
    // The progress plays and has not passed the value.
    bool isBeforeProgress(float progress) const;
    // Sets up the arc from start to end (the progress starts at 0).
    void startArc(const Vx::Vec3& start, const Vx::Vec3& end, float duration);
    // The point of the arc at progress u: the start at 0, the end at 1.
    Vx::Vec3 arcPoint(float u) const;

    uint8_t mHideHalfway = 1;
    Vx::Vec3 mStart;
    Vx::Vec3 mEnd;
    Vx::Quaternion mOrient;
    Vx::cEasing<float> mProgress;

private:
    // The player's accessory of slot 7, or null.
    static cChrAccessory* findCarried();
};
