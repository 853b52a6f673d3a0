#pragma once
#include <cstdint>
#include <memory>

#include "math/Vector.h"

class cChrAbilityContents;
class iChrLife;
class tCharacter;
struct DAMAGE_T;

// A species' own behaviour, hooked into fixed points of its character's frame. Chosen once at
// creation by the name of the character's record; most characters have none, and every
// caller tests for null. The character owns its extension, so the owner reference never
// dangles.
class iChrEx {
public:
    explicit iChrEx(tCharacter& owner) : mOwner(owner) {}
    virtual ~iChrEx() = default;
    iChrEx(const iChrEx&) = delete;
    iChrEx& operator=(const iChrEx&) = delete;

    // End of the character's reset.
    virtual void reset() {}
    // From the pre-process pass, before any character updates.
    virtual void preUpdate() {}
    // Last step of each phase.
    virtual void updateA() {}
    virtual void updateB() {}
    virtual void updateC() {}
    // Last step of the per-action reset, when a requested action becomes current.
    virtual void onActionStart() {}
    // Last step of the draw, only when the character is drawn.
    virtual void draw() {}
    // A hit landed on the character: right after its own victim-side hook, with the same
    // arguments.
    virtual void onDamage(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                          const Vx::Vec3& direction) {
        (void)life;
        (void)damage;
        (void)contact;
        (void)direction;
    }
    // The player guarded an attack of this character.
    virtual void onGuarded() {}
    // A speech id to say instead of the default damage speech, or -1.
    virtual int32_t getDamageVoice() const { return -1; }

    tCharacter& getOwner() const { return mOwner; }

    // The extension of the character's species, or null when its record's name has no row.
    // The table is built on the first call, once, whichever thread makes it.
    static std::unique_ptr<iChrEx> create(tCharacter& character);
    // The player's guard: calls onGuarded on the extension of the character (found by id in
    // the three teams) whose attack was guarded; nothing when it or its extension is gone.
    static void notifyGuarded(uint32_t attackerId);
    // Whether the name hash has a row in the table.
    static bool hasSpecies(uint32_t nameHash);

protected:
    tCharacter& mOwner;
};

// True when the story flag "707_Hoshidama" exists in the event flags and is set; otherwise
// the default.
bool chrEx_checkHoshidamaFlag(bool defaultValue);
// The cloth's direction code of an angle in degrees: NaN 0, below 15 4, below 75 5, below 105
// 1, below 165 9, else 8.
uint8_t chrEx_angleToDirectionBits(float degrees);
// The update callback installed for "Tsubakigama_Oil": false while the current stage's flag
// 0xDA613939 is set, true otherwise and without a stage.
bool chrEx_tsubakigamaOilUpdate(cChrAbilityContents& contents);
