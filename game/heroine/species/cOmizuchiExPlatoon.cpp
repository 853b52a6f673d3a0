/*
 * Keeps one shared attack deck for the whole serpent fight, stored inside the named platoon's
 * update callback. The first member to join installs the object; the script commands later find it
 * again by the platoon's name and the callback's type. Replacing that callback would therefore
 * lose both phase and deck.
 */
#include "heroine/species/cOmizuchiExPlatoon.h"

#include <mutex>

#include "character/cChrPlatoon.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "system/sLogger.h"

cOmizuchiExPlatoon::cOmizuchiExPlatoon() {
    // Phase 0 needs its deck here, because setBattlePhase(0) on a new object returns early as
    // unchanged.
    mRandomTable.setup(kEntries[0]);
}

void cOmizuchiExPlatoon::join(tCharacter& character) {
    sCharacter* characters = sCharacter::get();
    cChrPlatoon* platoon = characters ? characters->getNamedPlatoon(kPlatoonName) : nullptr;
    if (!platoon) return;
    platoon->addMember(character, cChrPlatoon::MEMBER_NAMED);
    std::lock_guard lock(platoon->getMutex());
    // Checked under the lock that also covers the installation, so members joining together cannot
    // replace each other's object.
    if (find(*platoon)) return;
    platoon->mUpdateCallback = CALLBACK_T{std::make_shared<cOmizuchiExPlatoon>()};
    platoon->mDrawCallback = [](cChrPlatoon&) {};
}

cOmizuchiExPlatoon* cOmizuchiExPlatoon::find(cChrPlatoon& platoon) {
    const CALLBACK_T* callback = platoon.mUpdateCallback.target<CALLBACK_T>();
    return callback ? callback->mObject.get() : nullptr;
}

cOmizuchiExPlatoon* cOmizuchiExPlatoon::findNamed() {
    const sCharacter* characters = sCharacter::get();
    cChrPlatoon* platoon = characters ? characters->findNamedPlatoon(kPlatoonName) : nullptr;
    return platoon ? find(*platoon) : nullptr;
}

void cOmizuchiExPlatoon::setBattlePhase(uint8_t phase) {
    if (phase == mPhase) return;
    // Stored before the range check, so repeating the same invalid phase warns only once.
    mPhase = phase;
    if (phase >= kPhaseCount) {
        VX_WARNING("cOmizuchiExPlatoon::setBattlePhase: Overflow (%d >= %d)", static_cast<int>(phase),
                   static_cast<int>(kPhaseCount));
        return;
    }
    mRandomTable.setup(kEntries[phase]);
}

uint8_t cOmizuchiExPlatoon::draw(uint8_t exclusionMask) {
    const uint8_t index = mRandomTable.next(false);
    // An excluded index is still used up. The mask has eight bits, so indices from 8 upwards
    // cannot be excluded.
    if (index < 8 && (exclusionMask & (1u << index))) return kNoDraw;
    return index;
}

void cOmizuchiExPlatoon::commandSetBattlePhase(uint8_t phase) {
    if (cOmizuchiExPlatoon* fight = findNamed()) fight->setBattlePhase(phase);
}

uint8_t cOmizuchiExPlatoon::commandDraw() {
    cOmizuchiExPlatoon* fight = findNamed();
    return fight ? fight->draw(0) : kNoDraw;
}
