#pragma once
#include <cstdint>

class tCharacter;
namespace nDinner {
struct DINNER_ATTACH_T;
}
namespace Vx {
class cModel;
}

// Poses a held model by a character: each pair moves the model's joint mSrcName onto the
// character's joint mDstName, with the pair's offset (in the character joint's space) and its
// turn applied before the joint's own. A pair whose model joint is missing or fixed (mode 2)
// is skipped; so is a pair whose character joint is missing. Without useCharacterJoints the
// joints go back to rest (no turn, no offset) instead. The caller keeps the character's model
// alive for the call.
void chr_poseModelByJointPairs(Vx::cModel& model, const nDinner::DINNER_ATTACH_T* pairs, uint8_t count,
                               const tCharacter* character, bool useCharacterJoints);
