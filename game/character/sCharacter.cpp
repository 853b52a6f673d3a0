#include "character/sCharacter.h"

#include "character/tCharacter.h"

sCharacter::sCharacter() {
    mTeams[0] = std::make_unique<cChrTeam>(0, cChrTeam::FLAG_PLAYER_TEAM);
    mTeams[1] = std::make_unique<cChrTeam>(1, cChrTeam::FLAG_OPPONENT_TEAM);
    mTeams[2] = std::make_unique<cChrTeam>(2, cChrTeam::FLAG_OPPONENT_TEAM);
}

sCharacter::~sCharacter() = default;

tCharacter* sCharacter::getPlayer() const {
    for (const auto& team : mTeams) {
        if (!(team->getFlags() & cChrTeam::FLAG_PLAYER_TEAM)) continue;
        for (tCharacter* character : team->getMembers()) {
            if (!character->isPlayer()) continue;
            if (character->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) continue;
            if (character->mRemove == 2) continue;
            return character;
        }
    }
    return nullptr;
}

tCharacter* sCharacter::findCharacter(uint32_t id) const {
    for (const auto& team : mTeams) {
        for (tCharacter* character : team->getMembers()) {
            if (character->getId() == id) return character;
        }
    }
    return nullptr;
}
