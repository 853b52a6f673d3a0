#include "character/tPlayer.h"

#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"

const cSkillAttackDatabase* tPlayer::getSkillDatabase(uint8_t slot) {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    if (!heroine || slot >= cSpecCharacter::kSkillSlotCount) return nullptr;
    const cSkillAttack* skill = heroine->mSkillAttacks[slot];
    return skill ? dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()) : nullptr;
}

bool tPlayer::canUseSkillSlot(uint8_t slot) const {
    const cSkillAttackDatabase* skill = getSkillDatabase(slot);
    if (!skill) return false;
    if (mAbility->getFlagsB() & cChrAbility::FLAG_B_GAUGE_UNLIMITED) return true;
    const float wp = mStatus->mWp ? mStatus->mWp->get() : 0.0f;
    return skill->mWp <= static_cast<uint32_t>(wp > 0.0f ? wp : 0.0f);
}

void tPlayer::clearFrameRequests() {
    tCharacter::clearFrameRequests();
    if ((getFlagWord(1) & ACT_FLAG_FLOAT) || (getFlagWord(2) & STATE_FLAG_FLOAT)) return;
    for (SKILL_USE_T& use : mSkillUse) use.mbUsed = 0;
}
