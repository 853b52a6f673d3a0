#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>

#include "event/iEventComponent.h"

class cAttackData;

// Makes a physics stage object something the heroine can hit away: a character's attack that
// touches it launches it away from the attacker at a set angle with a hit effect and sound,
// starts the hit stop, and hands the event's attack to the attacker while the object flies.
class cEvComStrike : public iEventComponent {
public:
    enum : uint8_t { KIND_GUARD = 0, KIND_WEAK = 1, KIND_STRONG = 2, KIND_COUNT = 3 };
    static constexpr const char* kEffectPaths[KIND_COUNT] = {
        "Effect/Common/GuardBlow.eft", "Effect/Common/HitBlowW.eft", "Effect/Common/HitBlowS.eft"};
    static constexpr uint16_t kSounds[KIND_COUNT] = {841, 848, 847};
    // The event's attack hurts only while the object flies at least this fast.
    static constexpr float kHurtSpeed = 10.0f;
    // Damage states of the attack data: "Strike" always launches hard; these launch.
    static constexpr uint8_t kDamageSmash = 2;
    static constexpr uint8_t kDamageStrike = 5;
    static constexpr uint8_t kDamageVRoll = 6;
    static constexpr float kLaunchAdjust = 45.0f;

    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComStrike(cEventObject* object) : iEventComponent(object) {}

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComStrike(*this));
    }
    uint8_t getType() const override { return TYPE_STRIKE; }
    void update(float dt) override;
    bool acceptsHit(const cAttack& attack) override {
        (void)attack;
        return true;
    }
    void onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) override;
    bool isHittable() const override { return true; }
    bool reservedQueryA() const override { return true; }
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    // 2 for a "Strike" damage state on land or in the air, else 1 with power, else 0.
    static uint8_t getStrikeKind(const cAttackData& data);
    // The launch angle from straight up in degrees for the kind and data.
    float getLaunchAngle(uint8_t kind, const cAttackData& data) const;

    float mForceBase = 1000.0f;
    float mForceStrike = 10000.0f;
    float mAngle = 65.0f;

protected:
    cEvComStrike(const cEvComStrike& other) = default;
};
