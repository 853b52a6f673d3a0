#include "event/cEvComFx.h"

#include <algorithm>

#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEventObject.h"
#include "particle/sEffect.h"
#include "system/Hash.h"

cEvComFx::cEvComFx(cEventObject* object, std::string path) : iEventComponent(object) {
    if (!path.empty()) setPath(path);
}

cEvComFx::~cEvComFx() {
    killEffects();
}

void cEvComFx::setPath(const std::string& path) {
    mPath = path;
    const ::sEffect* effects = ::sEffect::get();
    mpResource = effects && !path.empty() ? effects->findResource(Vx::hashString(path)) : nullptr;
}

bool cEvComFx::hasLiveEffect() {
    const Vx::sEffect* effects = Vx::sEffect::get();
    std::erase_if(mGroupIds, [effects](uint32_t id) { return !effects || !effects->findGroup(id); });
    return !mGroupIds.empty();
}

void cEvComFx::spawnEffect() {
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!effects || !mpResource) return;
    const Vx::Vec3 position = mEventObject ? mEventObject->getVolumePosition() : Vx::Vec3();
    if (Vx::cEftGroup* group = effects->spawn(mpResource, Vx::cAttachmentRot(position, Vx::Vec3())))
        mGroupIds.push_back(group->mId);
}

void cEvComFx::killEffects() {
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        for (uint32_t id : mGroupIds) effects->killGroup(id);
    }
    mGroupIds.clear();
}
