#pragma once
#include <cstdint>
#include <memory>

#include "math/cEasing.h"

namespace Zarnik {
class CAnimation;
}

namespace Vx {

class cFileContents;
class cModel;

// One animation player of a model: selects a registered animation by id, keeps the frame
// (player frames at 60 a second) and the speed, and tells the model how much the pose
// captured at a blended play still weighs.
class cAnimation {
public:
    struct PLAY_PARAM_T {
        int32_t mId = 0;
        uint8_t mbLoop = 1;
        uint8_t mbKeepIfSame = 0;
        float mBlend = 0.0f;
        float mSpeed = 1.0f;
        float mStartFrame = 0.0f;
        uint8_t mbFixedFrame = 0;
    };

    explicit cAnimation(cModel* model = nullptr);
    virtual ~cAnimation() = default;
    cAnimation(const cAnimation&) = default;
    cAnimation& operator=(const cAnimation&) = default;

    // False when the id is not registered with the model (nothing changes).
    bool play(const PLAY_PARAM_T& param);
    void setSpeed(float speed);
    // Advances the player; the model's update calls it.
    void update(float dt);
    // The device animation being played, or null.
    std::shared_ptr<Zarnik::CAnimation> getCurrentData() const;
    // The weight of the captured pose, 0 to 1.
    float getBlendRate() const;
    // Length in player frames: frame count x 60 / frame rate; 0 without data.
    float getLength() const;
    // The resource's loop start frame; 0 without data.
    float getLoopStart() const;
    // Forgets the current animation (its id becomes the previous id).
    void stop();
    bool hasAnimation() const { return mpEntry != nullptr; }

    cModel* mpModel = nullptr;
    cFileContents* mpEntry = nullptr;
    int32_t mId = -1;
    int32_t mPrevId = -1;
    float mFrame = 0.0f;
    uint8_t mbFixedFrame = 0;
    float mBlendRemaining = 0.0f;
    float mBlendDuration = 0.0f;
    uint8_t mBlendCurve = 3;
    float mBlendCurveParam = -1.0f;
    cEasing<float> mSpeed;
    uint8_t mbPlaying = 0;
    uint8_t mStartState = 0;
    uint8_t mbLoop = 1;
    uint8_t mbLooped = 0;
    uint8_t mbCapture = 0;
    // Values scripts keep on the player for themselves; the player never reads them.
    uint8_t mScriptByte = 0;
    float mScriptFloat = 0.0f;
};

// A layer of partial animations over the main one: two players cross-faded by the blend
// of the current one, or the previous one faded out alone, the whole weighted.
class cPartsAnimation {
public:
    explicit cPartsAnimation(cModel* model = nullptr);
    virtual ~cPartsAnimation() = default;

    cAnimation& getCurrent() { return mPlayers[mCurrent & 1]; }
    cAnimation& getPrevious() { return mPlayers[(mCurrent + 1) & 1]; }
    // Advances the players and blends them into the model's values.
    void evaluate(float dt);

    cAnimation mPlayers[2];
    uint8_t mCurrent = 0;
    float mWeight = 1.0f;
    float mFadeDuration = 0.0f;
    float mFadeElapsed = 0.0f;
};

}  // namespace Vx
