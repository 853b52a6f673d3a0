#include "combat/sShot.h"

#include "combat/iShot.h"

void sShot::addShot(iShot* shot) {
    Vx::cScopedLock lock(this);
    if (shot) mShots.push_back(shot);
}

iShot* sShot::findOtherLive(const cResourceShotElem* element, const iShot* except) const {
    Vx::cScopedLock lock(this);
    for (iShot* shot : mShots) {
        if (shot == except || shot->getElement() != element) continue;
        if (shot->mFinish != iShot::FINISH_LIVE || shot->getState() >= Vx::Task::STATE_DYING) continue;
        return shot;
    }
    return nullptr;
}

std::vector<iShot*> sShot::getShots() const {
    Vx::cScopedLock lock(this);
    return mShots;
}

size_t sShot::getShotCount() const {
    Vx::cScopedLock lock(this);
    return mShots.size();
}
