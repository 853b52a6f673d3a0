#include "graphics/sLight.h"

#include <algorithm>
#include <cmath>

namespace Vx {

namespace {

std::atomic<uint32_t> gOrphanIds{0};

}  // namespace

iLight::iLight() {
    // Lights made while no manager exists (tools, tests) still get distinct ids.
    sLight* manager = sLight::get();
    mId = manager ? manager->takeLightId() : ++gOrphanIds;
}

cLightGroup::~cLightGroup() {
    platform::ScopedLock lock(mMutex);
    mDirectionalLights.clear();
    mPointLights.clear();
}

void cLightGroup::addLight(cPointLight* light) {
    if (!light) return;
    platform::ScopedLock lock(mMutex);
    mPointLights.emplace_back(light);
}

void cLightGroup::removeLight(uint32_t id) {
    platform::ScopedLock lock(mMutex);
    const auto it = std::find_if(mPointLights.begin(), mPointLights.end(),
                                 [id](const std::unique_ptr<cPointLight>& l) { return l->getId() == id; });
    if (it != mPointLights.end()) mPointLights.erase(it);
}

cPointLight* cLightGroup::findLight(uint32_t id) const {
    platform::ScopedLock lock(mMutex);
    for (const std::unique_ptr<cPointLight>& light : mPointLights) {
        if (light->getId() == id) return light.get();
    }
    return nullptr;
}

void sLight::gatherLights(const cLightGroup& group, std::vector<iLight*>& out, const Vec3& center,
                          float radius) {
    out.clear();
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return;
    std::vector<std::pair<float, iLight*>> kept;
    for (const std::unique_ptr<cPointLight>& light : group.mPointLights) {
        if (!light->mbEnable || light->mColor.a < 0.00001f) continue;
        const float d = Vec3::distance(center, light->mPos);
        if (d < light->mRangeMax + radius) kept.emplace_back(d, light.get());
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, light] : kept) out.push_back(light);
}

cLightGroup* sLight::selectGroup(uint32_t index) const {
    if (mGroups.empty()) return nullptr;
    return mGroups[std::min<size_t>(index, mGroups.size() - 1)].get();
}

}  // namespace Vx
