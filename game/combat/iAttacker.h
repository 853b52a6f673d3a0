#pragma once
#include <cstdint>

#include "math/Vector.h"

class cAttack;
class cAttackData;
class cChrTeam;
class cEvComAttack;
class iBgObject;
class iChrLife;
class iShot;
class tCharacter;
struct DAMAGE_T;

// Who delivers an attack, built on the stack for one hit pass around the attack's owner: its
// team, the character or stage object behind it, where it is, which way it hits and how hard.
class iAttacker {
public:
    enum : uint8_t { KIND_CHARACTER = 0, KIND_SHOT = 1, KIND_EVCOM = 2 };

    iAttacker() = default;
    virtual ~iAttacker() = default;
    iAttacker(const iAttacker&) = delete;
    iAttacker& operator=(const iAttacker&) = delete;

    virtual uint8_t getKind() const = 0;
    virtual cAttack& getAttack() = 0;
    virtual const cAttack& getAttack() const = 0;
    virtual cChrTeam* getTeam() const = 0;
    virtual tCharacter* getCharacter() const = 0;
    virtual iBgObject* getStageOwner() const { return nullptr; }
    virtual Vx::Vec3 getPosition() const = 0;
    // The way the attacker faces seen from above: (x, z) as a 2D direction.
    virtual Vx::Vec2 getDirectionTo(const Vx::Vec3& point) const = 0;
    virtual Vx::Vec3 getVelocity() const { return {}; }
    // The attack power for the block; the rate is read and written.
    virtual float calcPower(const cAttackData& block, float& rate) const {
        return calcBasePower(block, rate);
    }

    // The block that hits: the override, else the attack's current block.
    const cAttackData* getBlock() const;
    // The direction a target at p is knocked, given the target's reference direction r.
    Vx::Vec2 getKnockDirection(const Vx::Vec3& p, const Vx::Vec2& r, const cAttackData* block) const;
    // (1, 0) or (-1, 0) by the side of the attacker p lies on; (1, 0) when level with it.
    Vx::Vec2 getDirectionAlongX(const Vx::Vec3& p) const;
    // One hit on the target's life through the whole pipeline: direction, damage, counter or
    // throw, the lethal test, damage state, guard or knock-back, the hooks, delivery and hit
    // stop (iAttackerHit.cpp). The lethal byte (may be null) receives whether the hit kills.
    // False only when a throw attempt cancels the hit.
    bool applyHit(tCharacter& target, iChrLife* life, const Vx::Vec3& contact, const Vx::Vec3& direction,
                  uint8_t* lethal = nullptr);
    // The damage formula (iAttackerDamage.cpp): fills the record's attribute, rate, effect,
    // critical bits and damage for a hit of the block on the target's life.
    void calcDamage(const cAttackData& block, DAMAGE_T& damage, tCharacter& target, iChrLife& life);
    // Subtracts the damage (or takes amber) and writes what survives the hit into both
    // characters: armour, self damage, attack infos, state words, effects, feedback, the
    // damage number and the ticket messages.
    void deliverDamage(const cAttackData& block, tCharacter& target, iChrLife& life, DAMAGE_T& damage,
                       const Vx::Vec3& contact, const Vx::Vec3& direction);
    // Whether the heroine's luck makes the hit of the block on the target critical.
    static bool rollCritical(const cAttackData& block, const tCharacter& target);
    // The genus bonus of the heroine's enchantments of the sub-id against the target; true
    // when any bit applied.
    static bool applyCreatureBonus(DAMAGE_T& damage, const tCharacter& target, uint8_t subId);

    // The power of attacks of stage objects: the stage's enemy level x 0.1 x 20 x 1.5.
    static float getStagePower();

    // Replaces the attack's block for the hit when set.
    const cAttackData* mpBlockOverride = nullptr;
    // The damage of the last hit delivered; the hit statistics read it.
    float mLastDamage = 0.0f;

protected:
    // The rule shared by the kinds: the block's character (the player for PlayerPower) gives
    // the power of the block's attribute; a stage owner the stage power; otherwise 0.
    float calcBasePower(const cAttackData& block, float& rate) const;
};

// A character's own attack.
class cAttackerCharacter : public iAttacker {
public:
    explicit cAttackerCharacter(tCharacter& character, cAttack& attack)
        : mCharacter(character), mAttack(attack) {}

    uint8_t getKind() const override { return KIND_CHARACTER; }
    cAttack& getAttack() override { return mAttack; }
    const cAttack& getAttack() const override { return mAttack; }
    cChrTeam* getTeam() const override;
    tCharacter* getCharacter() const override { return &mCharacter; }
    Vx::Vec3 getPosition() const override;
    Vx::Vec2 getDirectionTo(const Vx::Vec3& point) const override;
    Vx::Vec3 getVelocity() const override;

private:
    tCharacter& mCharacter;
    cAttack& mAttack;
};

// A shot's attack.
class cAttackerShot : public iAttacker {
public:
    explicit cAttackerShot(iShot& shot);

    uint8_t getKind() const override { return KIND_SHOT; }
    cAttack& getAttack() override;
    const cAttack& getAttack() const override;
    cChrTeam* getTeam() const override;
    tCharacter* getCharacter() const override;
    iBgObject* getStageOwner() const override;
    Vx::Vec3 getPosition() const override;
    Vx::Vec2 getDirectionTo(const Vx::Vec3& point) const override;
    Vx::Vec3 getVelocity() const override;
    // The base rule; a power of about 0 takes the shot's own power and rate.
    float calcPower(const cAttackData& block, float& rate) const override;

    iShot& getShot() const { return mShot; }

private:
    iShot& mShot;
};

// The attack of an event component.
class cAttackerEvCom : public iAttacker {
public:
    explicit cAttackerEvCom(cEvComAttack& component) : mComponent(component) {}

    uint8_t getKind() const override { return KIND_EVCOM; }
    cAttack& getAttack() override;
    const cAttack& getAttack() const override;
    cChrTeam* getTeam() const override;
    tCharacter* getCharacter() const override;
    iBgObject* getStageOwner() const override;
    Vx::Vec3 getPosition() const override;
    Vx::Vec2 getDirectionTo(const Vx::Vec3& point) const override { return getDirectionAlongX(point); }
    // By the event object's binding: a stage object's stage power, a character's base rule,
    // otherwise 0.
    float calcPower(const cAttackData& block, float& rate) const override;

private:
    cEvComAttack& mComponent;
};
