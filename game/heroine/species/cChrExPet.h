#pragma once
#include <cstdint>

#include "character/iChrEx.h"
#include "math/Vector.h"

// The heroine's pet (the cat, and the base of the dog): keeps where she is relative to it and
// how long it has been carried, and comes to stand beside a character.
class cChrExPet : public iChrEx {
public:
    // The action a lifted pet performs, and the carrier's joint that holds the dog.
    static constexpr int16_t kLiftedAction = 244;
    static constexpr const char* kCarryJoint = "L_Weapon";
    // mMoveMode bit: the pet stays where it is.
    static constexpr uint32_t MOVE_MODE_STAY = 1u << 1;

    explicit cChrExPet(tCharacter& owner);
    ~cChrExPet() override;

    // The heroine's fields unknown (NaN), no carried time.
    void reset() override;
    // The heroine's position, distance and angle; the stay bit; the carried time.
    void updateB() override;

    // Walks the pet to a free spot the distance from the other character (the first of eight
    // directions, from the pet's side round, whose spot has ground and no wall before it; else
    // in front of its "Y" joint), facing the way the pet came; the other character turns to
    // face the pet.
    void comeBeside(tCharacter& other, float distance);
    // The carrier's attached cats and dogs perform their lifted action; each dog is also
    // attached to the carrier's hand.
    static void liftAttachedPets(tCharacter& carrier);

    Vx::Vec3 mHeroinePos;
    float mHeroineDistance;
    float mHeroineAngle;  // radians
    float mCarriedTime = 0.0f;

protected:
    void clearHeroine();
};
