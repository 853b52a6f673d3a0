#pragma once
#include <cstdint>
#include <memory>

#include "math/Vector.h"

class iChrLife;
class tCharacter;
struct DAMAGE_T;

// A species' own behaviour, hooked into the character's steps. Made by name of the
// character's record; no species has one yet.
class iChrEx {
public:
    virtual ~iChrEx() = default;
    virtual void preUpdate() {}
    virtual void updateA() {}
    virtual void updateB() {}
    virtual void updateC() {}
    virtual void draw() {}
    virtual void reset() {}
    // A new action starts.
    virtual void onActionStart() {}
    // The voice number of a damage reaction; -1 lets the character pick by level.
    virtual int32_t getDamageVoice() const { return -1; }
    // A hit landed on the character, before its damage is delivered.
    virtual void onDamage(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                          const Vx::Vec3& direction) {
        (void)life;
        (void)damage;
        (void)contact;
        (void)direction;
    }

    // The extension of the character's species, or null.
    static std::unique_ptr<iChrEx> create(tCharacter& character);
};
