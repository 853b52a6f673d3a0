#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "combat/cAttack.h"
#include "event/iEventAttackCollision.h"
#include "event/iEventComponent.h"

class cEventObject;
class tCharacter;

// Turns a stage object into a hazard: an attack whose volumes follow the event object, on
// while the owner moves fast enough, tested once a frame by the stage against every character
// and the other hittable stage objects.
class cEvComAttack : public iEventComponent {
public:
    // mAttackFlags: bits 0-15 stored as "Flag" names, 16-20 run-time state.
    enum : uint32_t {
        FLAG_COLLISION_BG = 1u << 0,
        FLAG_DIRECTION_UP = 1u << 1,
        FLAG_DIRECTION_DOWN = 1u << 2,
        FLAG_DIRECTION_SIDE = 1u << 3,
        FLAG_REQUIRE_STOP_END = 1u << 4,
        FLAG_STORED = 0xFFFFu,
        STATE_ENABLED = 1u << 16,
        STATE_RESTART = 1u << 17,
        STATE_ON = 1u << 18,
        STATE_HAS_BEEN_ON = 1u << 19,
        STATE_FINISHED = 1u << 20,
    };
    static constexpr size_t kFlagCount = 16;
    static constexpr const char* kFlagNames[kFlagCount] = {"CollisionBg",
                                                           "ColBgDirectionUp",
                                                           "ColBgDirectionDown",
                                                           "ColBgDirectionSide",
                                                           "RequireStopEnd",
                                                           "05",
                                                           "06",
                                                           "07",
                                                           "08",
                                                           "09",
                                                           "10",
                                                           "11",
                                                           "12",
                                                           "13",
                                                           "14",
                                                           "15"};
    static constexpr float kDefaultRequireSpeed = -1.0f;
    // Below this owner speed a "RequireStopEnd" attack that has been on ends for good.
    static constexpr float kStopSpeed = 0.5f;
    // A character this fast (units per frame time) gets the second attack data.
    static constexpr float kFastSpeed = 25.0f;
    static constexpr float kStandHeight = 40.0f;
    static constexpr uint8_t kNoDataIndex = 255;

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComAttack(cEventObject* object, uint32_t id = 0);
    ~cEvComAttack() override;

    std::unique_ptr<iEventComponent> clone() const override;
    uint8_t getType() const override { return TYPE_ATTACK; }
    void preUpdate() override { mAttackFlags &= ~STATE_ON; }
    void update(float dt) override;
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // The frame's hit tests, run by the stage for every attack registered in this frame's
    // update, in registration order.
    virtual void hitPass();

    // The owner stage object's speed: its physics body's linear velocity, 0 without one.
    float getOwnerSpeed() const;
    // Whether the attack takes part in this frame's hit pass.
    bool isOn() const {
        return (mAttackFlags & (STATE_ENABLED | STATE_ON)) == (STATE_ENABLED | STATE_ON) &&
               (mAttack.getFlags() & cAttack::FLAG_ACTIVE);
    }
    const std::vector<std::unique_ptr<iEventAttackCollision>>& getCollisions() const { return mCollisions; }
    void addCollision(std::unique_ptr<iEventAttackCollision> collision);

    uint32_t mAttackFlags = STATE_ENABLED | STATE_RESTART;
    cAttack mAttack;
    const cAttackData* mAttackData[2] = {nullptr, nullptr};
    std::string mAttackDataName[2];
    uint8_t mLastDataIndex = kNoDataIndex;
    float mRequireSpeed = kDefaultRequireSpeed;
    std::unordered_set<uint32_t> mHitOnce;

protected:
    // The base copy; the attack is new and idle (see clone).
    cEvComAttack(const cEvComAttack& other);

private:
    // One character's test; true when it was hit.
    bool testCharacter(tCharacter& character);
    // The contact of a character standing on or pushing against the owner, filtered by the
    // direction flags; false when there is none that counts.
    bool findBgContact(const tCharacter& character, Vx::Vec3& contact) const;
    void pruneHitOnce();

    std::vector<std::unique_ptr<iEventAttackCollision>> mCollisions;
};
