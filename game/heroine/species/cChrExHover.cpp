/*
 * Works out a small looping offset from the character's id and age, and moves the position by it
 * on request. update only sets the offset; apply adds the difference from what it applied last, so
 * repeated calls don't pile up.
 */
#include "heroine/species/cChrExHover.h"

#include <cmath>

#include "character/tCharacter.h"

namespace {
// Spreads the birds' phases by their ids.
constexpr float kIdPhase = 1.3439035f;
constexpr float kDegreesToRadians = 0.017453292f;
}  // namespace

void cChrExHover::update(const tCharacter& character) {
    const bool hovering = (character.getFlagWord(2) & tCharacter::STATE_FLAG_DEFAULT) &&
                          (character.getFlagWord(5) & tCharacter::SUB_FLAG_FLY);
    if (hovering)
        mAmplitude += (kAmplitude - mAmplitude) * kGrowRate;
    else
        mAmplitude += (0.0f - mAmplitude) * kDecayRate;
    // One turn of e takes 360 units of mAge, after which the loop repeats.
    const float e = static_cast<float>(character.getId()) * kIdPhase + character.mAge * kDegreesToRadians;
    mOffset = Vx::Vec2(std::sin(2.0f * e) * mAmplitude, std::sin(3.0f * e) * mAmplitude);
}

void cChrExHover::apply(tCharacter& character) {
    Vx::Vec3 position = character.getPosition();
    position.x += mOffset.x - mApplied.x;
    position.y += mOffset.y - mApplied.y;
    character.setPosition(position);
    mApplied = mOffset;
}
