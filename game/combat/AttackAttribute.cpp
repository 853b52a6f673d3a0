/*
 * Settles which attribute a block hits with: an explicit one wins at once, and each later source
 * is asked only while the answer is still Auto.
 */
#include "combat/AttackAttribute.h"

#include "character/tCharacter.h"
#include "combat/cAttackData.h"
#include "system/sLogger.h"

uint8_t resolveAttackAttribute(const cAttackData& block, const tCharacter* character) {
    if (block.Attribute != cAttackData::ATTRIBUTE_AUTO) return block.Attribute;
    // A null character leaves the value at Auto, which leads to the Strike fallback.
    uint8_t attribute = character ? character->getWeaponKind() : cAttackData::ATTRIBUTE_AUTO;
    if (attribute == cAttackData::ATTRIBUTE_AUTO && character) attribute = character->getAttackAttribute();
    if (attribute == cAttackData::ATTRIBUTE_AUTO) {
        VX_ERROR("cAttackData::getAttribute: Can't get auto");
        attribute = cAttackData::ATTRIBUTE_STRIKE;
    }
    return attribute;
}
