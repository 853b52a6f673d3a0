#include "stage/tTanbo.h"

#include <utility>

#include "collision/cCollisionObb.h"
#include "math/cAttachment.h"

tTanbo::tTanbo(uint8_t kind, Vx::Vec2 size) : mKind(kind), mSize(size) {
    setPausable(true);
    setMessageId(-1);
    if (size.x * size.x + size.y * size.y < 1e-5f) mSize = Vx::Vec2{kDefaultSize, kDefaultSize};
}

void tTanbo::addWaterEffect(const char* tag, int32_t value, float strength, float directionX,
                            float directionY) {
    // Kept to a frame's worth: nothing plays them yet, and a paddy left running must not grow
    // the list without end.
    static constexpr size_t kMaxPending = 64;
    if (mWaterEffects.size() >= kMaxPending) mWaterEffects.erase(mWaterEffects.begin());
    WATER_EFFECT_T effect;
    effect.mTag = tag ? tag : "";
    effect.mValue = value;
    effect.mStrength = strength;
    effect.mDirection[0] = directionX;
    effect.mDirection[1] = directionY;
    mWaterEffects.push_back(std::move(effect));
}

bool tTanbo::hitTestField(const Vx::Vec3& point, const Vx::Vec2& margin) const {
    static constexpr float kHalfHeight = 50.0f;
    const Vx::Vec3 half((mSize.x + margin.x) * 0.5f, kHalfHeight, (mSize.y + margin.y) * 0.5f);
    Vx::cCollisionObb box;
    box.setBox(Vx::cAttachment(&mWorld, Vx::Vec3()), Vx::Vec3(-half.x, -half.y, -half.z), half);
    return box.containsPoint(point, true);
}
