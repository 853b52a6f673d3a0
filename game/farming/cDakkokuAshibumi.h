#pragma once
#include <cstdint>

#include "math/cEasing.h"

namespace Vx {
class cModel;
}
class iBgObject;
class tYoruneFarm;

// The treadle thresher of the threshing step: the heroine treads its pedal, which turns the
// drum while she holds the rice to it. The drum speeds up while she treads and slows down while
// she does not; its angle and her pedalling phase drive the animations, a loop sound follows its
// speed, and the threshing progress grows with it. The threshing step owns it; the scripts set
// its parameters, step it once a frame and read its progress.
class cDakkokuAshibumi {
public:
    static constexpr uint16_t kLoopSound = 1317;
    static constexpr uint32_t kLoopPlayFlags = 8;
    static constexpr float kLoopDistance = 800.0f;
    static constexpr const char* kLoopJoint = "Y";
    static constexpr float kLoopHeight = 43.0f;
    // Below this the frames per unit make no progress.
    static constexpr float kMinFramesPerUnit = 0.00001f;
    // Her treading animation runs 119 frames per pedal cycle (4 pi), the drum's 59 per turn.
    static constexpr float kRollFramesPerRadian = 9.469719f;
    static constexpr float kDrumFramesPerRadian = 9.3901415f;
    static constexpr const char* kRollAnimation = "Anm_Dakkoku_Ashibumi_Roll";
    static constexpr const char* kIneSetAnimation = "Anm_Dakkoku_Ashibumi_IneSet";
    // The rice she holds to the drum hangs on her with this attachment kind.
    static constexpr uint8_t kRiceAttachKind = 16;
    static constexpr float kIneSetFirstFrame = 31.0f;
    static constexpr float kRiceFirstFrame = 30.0f;
    // Footsteps: the heel at frames 0 and 60, the toe at 30 and 90.
    static constexpr uint16_t kStepSound = 1311;
    static constexpr uint16_t kToeSound = 1312;
    static constexpr float kStepDistance = 500.0f;
    static constexpr const char* kFootJoint = "L_Foot";
    // Frames over which her treading slows to a stand once the drum stops.
    static constexpr float kStopFrames = 60.0f;
    static constexpr float kRollSpeedScale = 0.01f;

    // With a player character: the loop sound, starting silent, at her joint "Y".
    cDakkokuAshibumi();
    // Kills the loop sound while it still plays.
    virtual ~cDakkokuAshibumi();
    cDakkokuAshibumi(const cDakkokuAshibumi&) = delete;
    cDakkokuAshibumi& operator=(const cDakkokuAshibumi&) = delete;

    // One frame: the drum and the pedal turn by the game clock's frame time at last frame's
    // speed (the drum wraps at 2 pi, the pedal at 4 pi); the speed rises by her delta time x
    // acceleration while she treads (work input 1) up to the maximum, falls by deceleration
    // while she does not (input 0) down to 0; the loop sound's volume follows speed / maximum.
    // The machine's and her animations join with the threshing animations.
    void update(tYoruneFarm* heroine, iBgObject* machine);
    // The animation half of update, before the drum moves: her treading frame, its playback
    // speed and footsteps, the IneSet layer, the rice she holds and the machine's drum frame
    // (machineModel may be null).
    void animate(tYoruneFarm* heroine, Vx::cModel* machineModel);
    // The model that shows a stage object: its stage model's; null for other objects.
    static Vx::cModel* findMachineModel(iBgObject* machine);
    // The progress passed in, grown by the game clock's frame time x the speed rate / frames
    // per unit; it is also kept as the last progress.
    float addProgress(float progress);
    // (speed - minimum) / (maximum - minimum) within 0..1; 0 when the two are equal.
    float getSpeedRate() const;
    // The loop sound's channel key; 0 without one.
    int32_t getLoopKey() const { return mLoopKey; }

    float mAcceleration = 0.0f;  // radians per frame per frame while treading
    float mDeceleration = 0.0f;  // radians per frame per frame while not
    float mMaxSpeed = 0.0f;      // radians per frame
    float mFramesPerUnit = 0.0f;
    float mMinSpeed = 0.0f;    // at or below it threshing makes no progress
    int32_t mCount = 0;        // kept for the scripts
    float mDrumAngle = 0.0f;   // 0..2 pi
    float mPedalPhase = 0.0f;  // 0..4 pi
    float mSpeed = 0.0f;
    float mProgress = 0.0f;
    // 0 while the drum turns, eases to 1 once it stops.
    Vx::cEasing<float> mStopEasing;

private:
    int32_t mLoopKey = 0;
};
