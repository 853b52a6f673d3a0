#pragma once
#include <atomic>
#include <cstdint>

#include "math/Vector.h"
#include "math/cAttachment.h"
#include "system/Object.h"

class iBgObject;
class iChrCollision;
class iChrLife;
class tCharacter;

// What the thrown cloth has struck: a creature or a stage surface. The tip owns it until the
// cloth changes state; the cloth's actions recognise it by its id.
class iRizavodiHit : public Vx::Object {
public:
    ~iRizavodiHit() override = default;

    virtual bool isCharacter() const { return false; }
    // Which action holding the hit starts: 0 lerp, 1 hold, 2 swing, 255 none of these.
    virtual uint8_t getKind() const = 0;
    virtual bool isValid() const { return true; }
    // Once a frame while the tip holds the hit; false sends the cloth back.
    virtual bool update() { return isValid(); }

    // The next id of every cloth's hits; 0 is never given.
    static uint32_t takeId();
    // The counter behind takeId, shared by every cloth.
    static std::atomic<uint32_t> sIdCounter;

    uint32_t mId;
    Vx::Vec3 mPosition;
    Vx::Vec3 mNormal;

protected:
    iRizavodiHit(const Vx::Vec3& position, const Vx::Vec3& normal);
};

// A stage surface. The struck object is only compared with the current stage's objects until
// it is known to be there, so one that went with its stage leaves a hit without owner.
class cRizavodiHitField : public iRizavodiHit {
public:
    cRizavodiHitField(const Vx::Vec3& position, const Vx::Vec3& normal, const iBgObject* owner);

    // The owner's hook action; 0 without owner or hook.
    uint8_t getKind() const override;
    bool isValid() const override { return mOwner != nullptr; }
    bool update() override;

    const iBgObject* mOwner;
};

// A creature, held by its id: the hit is valid while the creature is listed, active and
// still has the life the hit landed on, and its point follows the joint of the struck volume.
class cRizavodiHitCharacter : public iRizavodiHit {
public:
    cRizavodiHitCharacter(tCharacter& character, const iChrCollision* volume, const Vx::Vec3& position,
                          const Vx::Vec3& normal);

    bool isCharacter() const override { return true; }
    uint8_t getKind() const override { return 1; }
    bool isValid() const override;
    bool update() override;
    // The struck creature while the hit is valid, else null.
    tCharacter* getCharacter() const;
    // The life the hit landed on while the hit is valid, else null.
    iChrLife* getLife() const { return getCharacter() ? mLife : nullptr; }

    uint32_t mCharacterId;
    // Compared with the creature's lives before any use.
    iChrLife* mLife;
    Vx::cAttachment mAttachment;

private:
    // The creature when it is listed, live, active and still holds mLife.
    tCharacter* findLiveCharacter() const;
};
