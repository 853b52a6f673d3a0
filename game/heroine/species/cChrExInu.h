#pragma once
#include <cstdint>

#include "heroine/species/cChrExPet.h"

// The dog: a pet with its own placement byte and excitement, and the queries its scripts use
// to follow the heroine.
class cChrExInu : public cChrExPet {
public:
    // Ground step reported when there is none.
    static constexpr float kNoStep = -1000000.0f;

    explicit cChrExInu(tCharacter& owner);
    ~cChrExInu() override;

    void reset() override;
    // The heroine's fields to NaN (updateB fills them again) and the excitement cools.
    void updateA() override;

    // (distance, angle in degrees, ground step 100 units toward the player) to the player;
    // (0, 0, kNoStep) without one.
    Vx::Vec3 measurePlayer() const;
    // A point 50 short of the heroine at the dog's height when she is more than 100 away;
    // otherwise NaN and false.
    bool pointNearHeroine(Vx::Vec3& out) const;

    uint8_t mPlaced = 0;
    float mExcite = 0.0f;
};
