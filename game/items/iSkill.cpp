#include "items/iSkill.h"

#include "items/iSkillDatabase.h"

iSkill::iSkill(const iDatabase* database, uint32_t handle) : cDbItem(database, handle, 1) {
    mLevel = isKnownFromStart() ? 0 : kNotLearned;
}

bool iSkill::isKnownFromStart() const {
    const auto* entry = dynamic_cast<const iSkillDatabase*>(getDatabase());
    return entry && entry->isKnownFromStart();
}

void iSkill::resetLearned() {
    mLevel = isKnownFromStart() ? 0 : kNotLearned;
}

void iSkill::learn(bool showMessage) {
    (void)showMessage;
    mLevel = 0;
}

void cSkillAttack::resetLearned() {
    iSkill::resetLearned();
    mSettingLevel = 0;
    mXp = 0;
}

void cSkillAttack::levelUp() {
    iSkill::levelUp();
    if (mLevel >= 0 && mSettingLevel + 1 == mLevel) mSettingLevel = static_cast<uint8_t>(mLevel);
}

void cSkillSoilwork::resetLearned() {
    iSkill::resetLearned();
    mbActive = false;
}
