#include "stage/iBgObject.h"

#include <utility>

#include "system/Hash.h"

const char* const iBgObject::kKindNames[KIND_COUNT] = {"Model", "Plane", "Box",      "Sphere",
                                                       "Point", "Path",  "LayerBelt"};

std::unique_ptr<iBgObject> iBgObject::create(tBg& stage, uint8_t kind) {
    (void)stage;
    (void)kind;
    return nullptr;
}

void iBgObject::setName(std::string name) {
    mName = std::move(name);
    mNameHash = mName.empty() ? 0 : Vx::hashString(mName);
}

bool iBgObject::hitTestEvent(const cAttack& attack, EVENT_HIT_T& hit) {
    (void)attack;
    ++mEventTestCount;
    if (!mbEventHit) return false;
    hit.mDepth = mEventHitDepth;
    hit.mpObject = this;
    return true;
}
