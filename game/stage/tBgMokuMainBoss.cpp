/*
 * Moves one stage object between two heights, a step per updateA, in the direction the two
 * callbacks last chose. The new height then sets both the stage flag and the water's alpha, so
 * they agree within the same update. load has to find the object first; without it, updateA ends
 * after the base update.
 */
#include "stage/tBgMokuMainBoss.h"

#include <algorithm>

#include "particle/iWater.h"
#include "stage/cBgObjectPlane.h"
#include "stage/cBgObjectSphere.h"
#include "stage/iBgObject.h"
#include "system/Hash.h"

static_assert(tBgMokuMainBoss::kOilFlag == Vx::hashStringConst("Oil_On"));

namespace {

constexpr float kEpsilon = 0.00001f;

iWater* findWater(iBgObject* object) {
    if (auto* plane = dynamic_cast<cBgObjectPlane*>(object)) return plane->mWater.getWater();
    if (auto* sphere = dynamic_cast<cBgObjectSphere*>(object)) return sphere->mWater.getWater();
    return nullptr;
}

}  // namespace

bool tBgMokuMainBoss::load() {
    tBgDungeon::load();
    mpOil = nullptr;
    for (const auto& object : getObjects()) {
        if (object->getName() == kOilObject) {
            mpOil = object.get();
            break;
        }
    }
    getCallbacks().push_back([this](void*) { raiseOil(); });
    getCallbacks().push_back([this](void*) { lowerOil(); });
    return true;
}

void tBgMokuMainBoss::updateA() {
    tBgDungeon::updateA();
    if (!mpOil) return;
    const float step = kOilSpeed * getDeltaTime();
    // The clamp rests the surface at either end: a rise from 177 gains 20/150, about 0.133, per
    // unit of delta time and stops at 197.
    const float y = std::clamp(mpOil->mPosition.y + (mbRising ? step : -step), kOilLow, kOilHigh);
    mpOil->mPosition.y = y;
    mpOil->mbDirty = true;
    const float level = std::clamp((y - kOilLow) / (kOilHigh - kOilLow), 0.0f, 1.0f);
    // setBgFlag leaves a flag the stage does not declare alone.
    setBgFlag(kOilFlag, level >= kEpsilon);
    if (iWater* water = findWater(mpOil)) water->mAlpha = level;
}
