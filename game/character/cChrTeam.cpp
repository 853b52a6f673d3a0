#include "character/cChrTeam.h"

#include <algorithm>
#include <mutex>

#include "character/tCharacter.h"

cChrTeam::~cChrTeam() {
    clear();
}

void cChrTeam::add(tCharacter* character) {
    if (!character) return;
    character->mTeam = this;
    std::unique_lock lock(mLock);
    mMembers.push_back(character);
}

void cChrTeam::remove(tCharacter* character) {
    {
        std::unique_lock lock(mLock);
        const auto it = std::find(mMembers.begin(), mMembers.end(), character);
        if (it == mMembers.end()) return;
        mMembers.erase(it);
    }
    character->mTeam = nullptr;
    character->kill();
}

void cChrTeam::erase(tCharacter* character) {
    std::unique_lock lock(mLock);
    const auto it = std::find(mMembers.begin(), mMembers.end(), character);
    if (it == mMembers.end()) return;
    mMembers.erase(it);
    character->mTeam = nullptr;
}

void cChrTeam::clear() {
    std::vector<tCharacter*> members;
    {
        std::unique_lock lock(mLock);
        members.swap(mMembers);
        mCounter = 0;
    }
    for (tCharacter* member : members) {
        member->mTeam = nullptr;
        member->kill();
    }
}
