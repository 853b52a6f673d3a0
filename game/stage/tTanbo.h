#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "system/Task.h"

// The task that shows a rice field of the village as the farming simulation sees it: the
// paddy (kind 0) or the seedling box (kind 1). So far it keeps its kind and size and takes the
// water surface's effect requests, which it keeps until its surface plays them.
class tTanbo : public Vx::Task {
public:
    enum KIND : uint8_t { KIND_PADDY, KIND_SEEDLING_BOX };
    static constexpr float kDefaultSize = 1000.0f;

    // A size whose squared length is below 1e-5 takes the default 1000 x 1000.
    explicit tTanbo(uint8_t kind, Vx::Vec2 size = {});

    uint8_t getKind() const { return mKind; }
    const Vx::Vec2& getSize() const { return mSize; }

    // A request to the water surface: an effect tag (a format with the surface's number),
    // a value, its strength and the direction pair ((+1, +1) inflow, (-1, -1) outflow).
    struct WATER_EFFECT_T {
        std::string mTag;
        int32_t mValue = 0;
        float mStrength = 0.0f;
        float mDirection[2] = {};
    };
    void addWaterEffect(const char* tag, int32_t value, float strength, float directionX, float directionY);
    const std::vector<WATER_EFFECT_T>& getWaterEffects() const { return mWaterEffects; }
    void clearWaterEffects() { mWaterEffects.clear(); }

private:
    uint8_t mKind;
    Vx::Vec2 mSize;
    std::vector<WATER_EFFECT_T> mWaterEffects;
};
