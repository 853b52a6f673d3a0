#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "character/iChrEx.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector.h"
#include "system/Object.h"

class btRigidBody;
class cChrAccessory;
namespace Vx {
class cModel;
}

// The species behaviour of the cannon boss. It calls hares that carry a reload cannon in from
// the stage's spawn points, flies the cannon from a hare's hand into its own left hand, and
// throws cannons that become rigid bodies of the physics world: they whistle while they fly,
// clank on their first hard strike and fade out after ten seconds. The thrown cannons are the
// extension's and are drawn with one shared model.
class cChrExBossmaru : public iChrEx {
public:
    // The accessory slots: the reload cannon in flight and the cannon held in the hand.
    static constexpr uint32_t kFlightSlot = 9;
    static constexpr uint32_t kHandSlot = 8;
    static constexpr const char* kCannonModelFile = "Bossmaru_Odutsu.zkmdl";
    static constexpr const char* kCarrierName = "Usagi";
    static constexpr int16_t kCarrierAction = 241;
    // Where the caught cannon ends, in the frame of the boss's joint "Y".
    static constexpr float kCatchEnd[3] = {79.0f, 282.0f, -148.0f};
    // A thrown cannon's body collides as group 8 with groups 1 and 2.
    static constexpr int32_t kCannonGroup = 8;
    static constexpr int32_t kCannonMask = 3;
    static constexpr uint16_t kSoundImpact = 107;
    static constexpr uint16_t kSoundWhistle = 109;
    static constexpr float kWhistleInterval = 20.0f;
    static constexpr float kLifeFrames = 600.0f;
    static constexpr float kFadeFrames = 60.0f;
    // A change of flight direction of this many radians or more is a strike.
    static constexpr float kImpactAngle = 0.5235988f;
    static constexpr uint16_t kDrawPriority = 4192;

    // A throw's parameters as the script's data holds them: mass at byte 12, throw force at 16,
    // spin force at 20, the first turn range (degrees) at 24 and 28, the second at 32 and 36.
    struct THROW_PARAM_T {
        static constexpr size_t kBytes = 40;
        float mMass = 0.0f;
        float mForce = 0.0f;
        float mSpin = 0.0f;
        float mTurnA[2] = {};
        float mTurnB[2] = {};
        // False (nothing read) for a record shorter than kBytes.
        static bool read(std::span<const uint8_t> record, THROW_PARAM_T& out);
        // Finite numbers and a positive mass: the body is made from them.
        bool isValid() const;
    };

    // A thrown cannon: the body in the physics world, its drawing matrix and its sounds.
    class cThrowCannon : public Vx::Object {
    public:
        // Makes the body, gives it the throw's impulses and hooks its step callback. A model
        // without bounds gives a box of the bounding sphere.
        cThrowCannon(cChrExBossmaru& owner, const THROW_PARAM_T& param);
        // The body leaves the world at the physics manager's next update; the sounds stop.
        ~cThrowCannon() override;
        cThrowCannon(const cThrowCannon&) = delete;
        cThrowCannon& operator=(const cThrowCannon&) = delete;

        // The frame's fade and whistles; false once the cannon's time is over.
        bool update();
        // After each physics step: the drawing matrix, the measured velocity and the landing.
        void onStep();
        // The physics manager's callback: its argument is the cannon's key, looked up in the
        // live cannons. A key is never reused, unlike the address of a cannon deleted and
        // replaced within one frame, whose new callback the manager would drop with the old.
        static void stepCallback(void* key);
        void* getKey() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(mKey)); }

        cChrExBossmaru* mpOwner;
        uint8_t mLanded = 0;
        btRigidBody* mRigidBody = nullptr;
        uint32_t mRigidBodyId = 0;
        Vx::Vec3 mCentreOffset;
        float mTime = 0.0f;
        float mAlpha = 1.0f;
        Vx::Matrix mMatrix;
        Vx::Vec3 mVelocity;
        std::vector<uint32_t> mSounds;
        uint64_t mKey = 0;
    };

    explicit cChrExBossmaru(tCharacter& owner);
    ~cChrExBossmaru() override;

    void reset() override;
    void preUpdate() override;
    void updateA() override;
    void onActionStart() override;
    void draw() override;

    // Orders the cannon model into the flight accessory (hidden, its matrix the catch flight's)
    // and, when the file is loaded, makes the shared model the thrown cannons are drawn with.
    void loadCannonModel();
    // A hare of the boss's team at the "ReloadCannon_Spawn" locator nearest the boss, bound for
    // the matching "ReloadCannon_Way" locator; null without a stage, a spawn locator or its way.
    tCharacter* spawnReloadCarrier();
    // The reload cannon leaves the carrier's right hand and flies into the boss's left hand
    // over the duration (frames), its height under the gravity.
    void catchCannon(tCharacter& carrier, int32_t duration, float gravity);
    // Throws a cannon with the record's parameters; a record too short is logged and skipped.
    void throwCannon(std::span<const uint8_t> record);
    void throwCannon(const THROW_PARAM_T& param);
    // The flight accessory's matrix: one step of the catch flight.
    Vx::Matrix updateCatchMatrix();
    // The cannons' draw callback.
    static void drawCallback(void* object);

    float getScriptValue() const { return mScriptValue; }
    void setScriptValue(float value) { mScriptValue = value; }
    const std::vector<std::unique_ptr<cThrowCannon>>& getCannons() const { return mCannons; }
    const std::shared_ptr<Vx::cModel>& getCannonModel() const { return mCannonModel; }
    // Where the last carrier was sent from and to (for its hare behaviour).
    const Vx::Vec3& getCarrierSpawnPoint() const { return mCarrierSpawnPoint; }
    const Vx::Vec3& getCarrierWayPoint() const { return mCarrierWayPoint; }

    float mCatchTime = 0.0f;
    float mCatchDuration = 1.0f;
    Vx::Vec3 mCatchStart;
    Vx::Quaternion mCatchStartRot;
    Vx::Vec3 mCatchEnd;
    float mCatchSpeedY = 0.0f;
    float mCatchGravity = 0.0f;
    Vx::Matrix mCatchMatrix;
    float mScriptValue = 0.0f;

private:
    void resetCatch();

    std::shared_ptr<Vx::cModel> mCannonModel;
    std::vector<std::unique_ptr<cThrowCannon>> mCannons;
    Vx::Vec3 mCarrierSpawnPoint;
    Vx::Vec3 mCarrierWayPoint;
};
