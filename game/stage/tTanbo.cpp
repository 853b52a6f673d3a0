#include "stage/tTanbo.h"

#include <utility>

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
