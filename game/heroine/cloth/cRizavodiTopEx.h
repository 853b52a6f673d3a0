#pragma once
#include <cstdint>
#include <memory>

#include "heroine/cloth/cRizavodiTop.h"
#include "math/cAttachment.h"

class iChrCollision;
class iRizavodiHit;

// The tip: the free end at the first anchor, which can be thrown. While the cloth is out it
// stretches from its anchor attachment (the hand) toward the target along a fading wave,
// homes in on a creature, bows with its motion and runs the cloth's hit tests; the first hit
// pins the target.
class cRizavodiTopEx : public cRizavodiTop {
public:
    static constexpr uint32_t kOutCount = 64;
    static constexpr float kThrowFrames = 8.0f;
    static constexpr float kWaveAmplitude = 70.0f;
    static constexpr float kHomingReach = 600.0f;
    static constexpr float kHomingRadius = 25.0f;
    static constexpr float kHomingAngle = 0.5235988f;
    static constexpr uint16_t kReturnSound = 623;
    static constexpr uint16_t kHitSound = 621;
    static constexpr float kSoundRange = 1000.0f;

    cRizavodiTopEx(tRizavodi& ribbon, cRizavodiPoint& anchor);
    ~cRizavodiTopEx() override;

    void init() override;
    void update() override;
    void setState(uint8_t state) override;
    uint32_t getCount() const override;

    // The point the stretched cloth reaches for (the frame's translation row).
    Vx::Vec3 getTarget() const { return mFrame.getTranslation(); }
    void setTarget(const Vx::Vec3& target) { mFrame.r3 = Vx::Vec4(target.x, target.y, target.z, 1.0f); }
    // The stretch at once, without easing.
    void setStretchNow(float value) { mStretch.setValue(value); }
    iRizavodiHit* getHit() const { return mHit.get(); }

    // The stretched cloth against the creatures and against the stage; each makes the hit on
    // success (the field test may instead send the cloth back from a surface it cannot hold).
    bool testCharacters();
    bool testField();

    Vx::cAttachment mAnchorAttachment;
    Vx::Matrix mFrame;
    float mLength = 0.0f;
    Vx::Vec3 mStretchDirection{1.0f, 0.0f, 0.0f};
    Vx::cEasing<float> mStretch;
    uint32_t mHomingId = 0;
    // Compared with the target's hit volumes before any use: never read unless still listed.
    const iChrCollision* mHomingVolume = nullptr;
    float mHomingAngle = 0.0f;
    bool mbHitTest = true;
    float mBow = 0.0f;
    static constexpr uint8_t kHistorySize = 4;
    Vx::Vec3 mMidHistory[kHistorySize];
    uint8_t mMidHead = 0;
    std::unique_ptr<iRizavodiHit> mHit;
    uint32_t mFieldHoldGroup = 0;

private:
    void updateStretch();
    void updateHoming(const Vx::Vec3& from, Vx::Vec3& direction, Vx::Vec3& target);
};
