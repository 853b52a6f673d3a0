#include "effect/sEffect.h"

#include "system/APP_SETUP_T.h"

namespace Vx {

bool cEffectGroup::isDead() const {
    if (mEmitterCount != 0) return false;
    for (const auto& child : mChildren) {
        if (!child->isDead()) return false;
    }
    return true;
}

// The built-in GPU buffers come with the effect kinds; tool mode will skip them.
sEffect::sEffect() = default;

sEffect::~sEffect() = default;

void sEffect::setTimeScale(float scale) {
    cScopedLock lock(this);
    mTimeScale = scale;
}

float sEffect::getTimeScale() const {
    cScopedLock lock(this);
    return mTimeScale;
}

void sEffect::addGroup(std::unique_ptr<cEffectGroup> group) {
    if (group) mGroups.push_back(std::move(group));
}

void sEffect::updateGroups(bool taskPaused) {
    if (!taskPaused) mFrameCounter = 0;
    for (size_t i = 0; i < mGroups.size();) {
        cEffectGroup* group = mGroups[i].get();
        if (group->isDead() || group->mbFinished) {
            mGroups.erase(mGroups.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        group->mFrameCount = 0;
        if (group->mpReceiver) group->mpReceiver->onEffectGroup(group);
        ++i;
    }
}

}  // namespace Vx
