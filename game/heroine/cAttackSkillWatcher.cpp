/*
 * Keeps a duplicate-free id list and trims it against the live shots.
 */
#include "heroine/cAttackSkillWatcher.h"

#include <algorithm>

#include "combat/sShot.h"

void cAttackSkillWatcher::addShot(uint32_t id) {
    if (std::find(mShots.begin(), mShots.end(), id) == mShots.end()) mShots.push_back(id);
}

bool cAttackSkillWatcher::pruneShots() {
    const sShot* shots = sShot::get();
    // Without a shot manager every id is dropped, so mDone alone decides.
    std::erase_if(mShots, [shots](uint32_t id) { return !shots || !shots->findById(id); });
    return mDone == 1 && mShots.empty();
}
