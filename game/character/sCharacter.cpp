#include "character/sCharacter.h"

#include "character/tCharacter.h"
#include "system/sLogger.h"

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

void sCharacter::setupDatabase() {
    ++mSetupDatabaseCount;
}

bool sCharacter::readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait) {
    Vx::cScopedLock lock(*this);
    mResourceCalls.push_back({true, nameHash, colors, wait});
    if (mMissingDatabases.count(nameHash)) {
        VX_WARNING("sCharacter::readResource: Database not found (0x%x)", nameHash);
        return false;
    }
    return true;
}

bool sCharacter::freeResource(uint32_t nameHash, const std::vector<uint8_t>& colors) {
    Vx::cScopedLock lock(*this);
    mResourceCalls.push_back({false, nameHash, colors, 0});
    if (mMissingDatabases.count(nameHash)) {
        VX_WARNING("sCharacter::freeResource: Database not found (0x%x)", nameHash);
        return false;
    }
    return true;
}
