#include "heroine/species/cChrExYorune.h"

#include "character/cChrDamage.h"
#include "character/tCharacter.h"
#include "heroine/species/ChrExHelpers.h"

namespace {
// The damage component's hit point byte that gets her own cries.
constexpr uint8_t kCryingHit = 1;
}  // namespace

cChrExYorune::cChrExYorune(tCharacter& owner) : iChrEx(owner) {}

cChrExYorune::~cChrExYorune() = default;

int32_t cChrExYorune::getDamageVoice() const {
    if (!mOwner.mDamage || mOwner.mDamage->mPoint != kCryingHit) return -1;
    return chrEx_randomInt(0, 99) < 50 ? kVoiceB : kVoiceA;
}
