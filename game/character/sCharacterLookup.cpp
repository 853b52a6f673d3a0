#include "character/sCharacter.h"
#include "character/tCharacter.h"

// The lookups run thousands of times a frame, so they walk the published lists directly and
// live apart from creation: this file sees no character class but the base, which lets the
// compiler test for the base's own answers before making a virtual call.

tCharacter* sCharacter::getPlayer() const {
    for (const auto& team : mTeams) {
        if (!(team->getFlags() & cChrTeam::FLAG_PLAYER_TEAM)) continue;
        for (tCharacter* character : team->view()) {
            if (character->isPlayer() && !(character->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) &&
                character->mRemove != 2)
                return character;
        }
    }
    return nullptr;
}

tCharacter* sCharacter::findCharacter(uint32_t id, bool liveOnly) const {
    for (const auto& team : mTeams) {
        // A team being deleted kills its members, whose kills may still look others up.
        if (!team) continue;
        for (tCharacter* character : team->view()) {
            // Ids are unique: the first match ends the search.
            if (character->getId() == id) return liveOnly && character->mRemove >= 2 ? nullptr : character;
        }
    }
    return nullptr;
}

bool sCharacter::isLiveCharacter(const void* character) const {
    if (!character) return false;
    Vx::cScopedLock lock(*this);
    for (const auto& team : mTeams) {
        for (const tCharacter* member : team->view()) {
            if (member == character) return true;
        }
    }
    return false;
}

tCharacter* sCharacter::findCharacterByName(uint32_t nameHash, bool liveOnly, uint8_t n) const {
    uint32_t left = n;
    for (const auto& team : mTeams) {
        for (tCharacter* character : team->view()) {
            if (character->mNameHash != nameHash) continue;
            if (liveOnly && character->mRemove >= 2) continue;
            if (left == 0) return character;
            --left;
        }
    }
    return nullptr;
}
