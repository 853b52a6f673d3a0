#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "character/iChrEx.h"
#include "heroine/species/cChrExHomusubi.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "system/Object.h"

class iShot;

// The species behaviour of the catfish boss, fought on water stages that run along x. It
// hangs up to eight water balls around itself and fires them one by one, drops rocks at
// random places away from the last two, calls fish into a platoon of its own up to five at a
// time, jumps ahead of its target and says whether it may keep going the way it faces.
class cChrExOnamazu : public iChrEx {
public:
    static constexpr size_t kWaterBallCount = 8;
    static constexpr float kWaterBallLife = 240.0f;
    static constexpr uint16_t kWaterBallSound = 453;
    static constexpr const char* kWaterBallEffect = "Effect/Common/Character/Onamazu/WaterBall.eft";
    static constexpr const char* kMuzzleEffect = "Effect/Common/Character/Onamazu/WaterBall_Muzzle.eft";
    static constexpr const char* kEyeMaterial = "Onamazu_EyeCatch";
    static constexpr int kRockAttempts = 16;
    static constexpr float kRockHeight = 1000.0f;
    static constexpr uint32_t kFishMax = 5;
    static constexpr const char* kFishName = "Ayu";
    static constexpr int16_t kFishAction = 90;

    // One hanging ball: where it is, its effect group and its age (-1: the slot is free).
    class cWaterBall : public Vx::Object {
    public:
        cWaterBall() = default;
        ~cWaterBall() override { clear(); }
        cWaterBall(const cWaterBall&) = delete;
        cWaterBall& operator=(const cWaterBall&) = delete;

        // Fades the effect out and frees the slot.
        void clear();
        bool isFree() const { return mBallTime < 0.0f; }

        Vx::Vec3 mPosition;
        uint32_t mEffectId = 0;
        float mBallTime = -1.0f;
    };

    // The x positions of the last rocks: a ring of two, NaN for an empty entry.
    struct ROCK_HISTORY_T {
        static constexpr uint8_t kCapacity = 2;
        float mEntries[kCapacity];
        uint8_t mWriteIndex = 0;
        ROCK_HISTORY_T() { clear(); }
        void clear();
        void push(float x);
    };

    explicit cChrExOnamazu(tCharacter& owner);
    ~cChrExOnamazu() override;

    void reset() override;
    void updateA() override;
    void onActionStart() override { mGuarded = 0; }
    void onGuarded() override { mGuarded = 1; }

    // The x range of the current boss stage, or none off the two water stages.
    static std::optional<Vx::cRangeValue<float>> getStageRange();
    // Whether the boss may go on the way it faces: not past the stage's end, nor after a
    // guarded attack.
    bool canAdvance() const;
    // Puts the boss the lead distance (plus the target's run-up) ahead of its target on the
    // side the target faces; true when that is the greater-x side.
    bool appearAhead(float lead);
    // A ball at the offset from the named joint, on a random point of the sphere of the radius.
    void spawnWaterBall(const Vx::Vec3& offset, float radius, const char* joint);
    // The first hanging ball goes off as a "WaterBall" shot; the slot frees either way.
    void fireWaterBall();
    void clearWaterBalls();
    void clearRockHistory() { mRockHistory.clear(); }
    // A "RockFall" shot from above at a random x within the spread, at least the gap away from
    // the last two rocks; after 16 refused draws none falls.
    void spawnRockFall(float spread, float gap);
    // Fish up to five in the boss's platoon.
    void summonAyu();

    uint32_t getPlatoonId() const { return mPlatoon.mPlatoonId; }
    uint8_t getScriptCounter() const { return mScriptCounter; }
    void incrementScriptCounter() { ++mScriptCounter; }
    const cWaterBall& getWaterBall(size_t slot) const { return mWaterBalls[slot]; }
    size_t countWaterBalls() const;
    const ROCK_HISTORY_T& getRockHistory() const { return mRockHistory; }

    cLocalPlatoon mPlatoon;
    uint8_t mScriptCounter = 0;
    uint8_t mGuarded = 0;

private:
    // A shot of the boss's shot file by name, owned by the boss, placed and started, and kept
    // as the boss's last shot; null when the file has none or no shot could be made.
    iShot* fireShot(const char* name, const Vx::Vec3& position, const Vx::Vec3& direction);

    std::array<cWaterBall, kWaterBallCount> mWaterBalls;
    ROCK_HISTORY_T mRockHistory;
};
