#pragma once
#include <cstdint>
#include <vector>

#include "collision/cCollisionSphere.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "system/Task.h"

class btRigidBody;
class cItemObjectSet;
class iDatabase;
class sCharacter;
class tCharacter;

// What a pickup carries: its kind, the items it grants and the amber it adds.
struct PICKUP_REQUEST_T {
    struct ITEM_T {
        const iDatabase* mpDatabase = nullptr;
        uint16_t mCount = 1;
    };
    uint32_t mKey = 0;
    std::vector<ITEM_T> mItems;
    // 0: none.
    uint32_t mKohaku = 0;
};

// A pickup in the stage: it pops out on a physics body, lies, then flies along a curling path
// into the heroine, who receives what it carries. Its set keeps it in a list and draws it.
class tItemObject : public Vx::Task {
public:
    static constexpr uint8_t kTaskList = 6;
    static constexpr const char* kLocusEffect = "Effect/Common/ItemObjectLocus.eft";
    static constexpr const char* kGetEffect = "Effect/Common/ItemObjectGet.eft";
    static constexpr float kHalfExtent = 15.0f;
    static constexpr float kMass = 0.5f;
    static constexpr int32_t kBodyGroup = 8;
    static constexpr int32_t kBodyMask = 3;
    static constexpr float kRestitution = 0.8f;
    // No contact before this age.
    static constexpr float kTouchAge = 40.0f;
    // A pickup without a link waits this long before the player's nearness sends it flying.
    static constexpr float kNearAge = 90.0f;
    static constexpr float kNearDistance = 250.0f;
    // A lying pickup without a link flies by itself from this age.
    static constexpr float kLyingLife = 900.0f;
    static constexpr uint16_t kGetSound = 840;
    static constexpr uint16_t kGetSoundCategory6 = 839;

    enum : uint8_t { STATE_LYING = 0, STATE_LYING_KEEP = 1, STATE_FLYING = 2, STATE_COLLECTED = 3 };
    enum : uint8_t { LINK_NONE = 0, LINK_CHARACTER = 1, LINK_PLATOON = 2 };

    // Key, items and amber copied; a random turn about Y at the position. launch gives it its
    // body, trail and kick.
    tItemObject(const PICKUP_REQUEST_T& request, const Vx::Vec3& position, float getSize);
    // Leaves its set; a body still held is queued for removal.
    ~tItemObject() override;

    // The trail effect, the rigid body with its random kick and the post-step callback.
    void launch();

    void updateA() override;
    // Dying; a flying pickup is granted unless the in-game state holds a demo or ending flag;
    // the trail fades out and the body is queued for removal.
    void kill() override;
    float getDeltaTime() override;

    // One update with the delta: contact from kTouchAge on, the state rules, the flight.
    void step(float t);
    void updateState();
    void flyToPlayer(float t);
    // Grants the amber (with its heal) and the items, plays the get sound and effect; once.
    void pickUp();
    // After each simulation step: the body's frame unless it sleeps or is switched off.
    static void onStep(void* object);

    btRigidBody* getBody() const { return mpBody; }
    uint32_t getBodyId() const { return mBodyId; }
    uint32_t getTrailId() const { return mTrailId; }

    uint32_t mKey = 0;
    std::vector<PICKUP_REQUEST_T::ITEM_T> mItems;
    uint32_t mKohaku = 0;
    Vx::cCollisionSphere mSphere;
    uint8_t mState = STATE_LYING;
    uint8_t mbPicked = 0;
    Vx::Matrix mMatrix;
    float mAge = 0.0f;
    Vx::cEasing<float> mFlight;
    Vx::Vec3 mFlightStart;
    Vx::Matrix mFlightFrame;
    float mTurnSpeed = 0.0f;
    float mTurnSpeedMax = 0.0f;
    float mSpinSpeed = 0.0f;
    // Negative: none.
    float mAutoTime = -1.0f;
    uint8_t mLinkMode = LINK_NONE;
    uint32_t mLinkId = 0;
    // 0 X, 1 Y, 2 Z (the kind's).
    uint8_t mRotateAxis = 0;
    // The set whose list holds it; cleared when the set lets it go.
    cItemObjectSet* mpSet = nullptr;

private:
    // The state rules and the flight with the manager and the player looked up by the caller.
    void updateState(const sCharacter* characters, const tCharacter* player);
    void flyToward(const tCharacter& player, float t);
    // The player's reach (a sphere at her position) against the pickup's sphere.
    bool touches(const tCharacter& player) const;
    void pickUp(tCharacter* player);

    btRigidBody* mpBody = nullptr;
    uint32_t mBodyId = 0;
    uint32_t mTrailId = 0;
};
