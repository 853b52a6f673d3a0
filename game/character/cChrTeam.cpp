#include "character/cChrTeam.h"

#include <algorithm>

#include "character/tCharacter.h"

cChrTeam::~cChrTeam() {
    clear();
}

void cChrTeam::add(tCharacter* character) {
    if (!character) return;
    mMembers.push_back(character);
    character->mTeam = this;
}

void cChrTeam::remove(tCharacter* character) {
    const auto it = std::find(mMembers.begin(), mMembers.end(), character);
    if (it == mMembers.end()) return;
    character->kill();
    mMembers.erase(it);
}

void cChrTeam::clear() {
    for (tCharacter* member : mMembers) member->kill();
    mMembers.clear();
    mCounter = 0;
}
