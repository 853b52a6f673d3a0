#pragma once
#include <cstdint>
#include <limits>

#include "farming/iSoilwork.h"

class tYoruneFarm;

// Growing: the summer between planting and the harvest. The crop grows by itself; the heroine
// pulls weeds and watches the ducks that work the field. The step ends when the crop ripens,
// clears the weeds and opens the harvest.
class cSoilworkIkusei : public iSoilwork {
public:
    static constexpr uint8_t kXpCategory = 3;
    static constexpr float kWeedXp = 24.0f;

    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_IKUSEI; }
    // The deadline, else done once the crop ripens (past its heading phase).
    bool isFinished() override;
    // Measures how near the nearest duck in the field stands to the heroine while she tends it.
    void update() override;
    void evaluate() override;
    void resetFlag() override { mbScriptFlag = false; }
    uint8_t getDeadlineIndex() const override { return 2; }

    // Pulls the plant the heroine reaches for: a weed is thrown as a physics piece of its model
    // when her paddy has one, its population thins by one plant's share and she gains
    // experience. A population or plant she cannot reach changes nothing.
    void pullWeed();

    // The thrown weed: a 20-unit piece 40 units above her feet, kicked by 40 to 80 (over its
    // mass of 1) with a spin of 2 to 6, fading from 3 seconds over 1.
    static constexpr float kWeedHalfSize = 10.0f;
    static constexpr float kWeedHeight = 40.0f;
    static constexpr float kWeedImpulse[2] = {40.0f, 80.0f};
    static constexpr float kWeedSpin[2] = {2.0f, 6.0f};
    static constexpr uint16_t kWeedFadeStart = 180;
    static constexpr uint8_t kWeedFadeDuration = 60;

    bool mbScriptFlag = false;
    // NaN while no duck stands in the field.
    float mNearestDuck = std::numeric_limits<float>::quiet_NaN();

private:
    void throwPulledWeed(const tYoruneFarm& heroine, uint8_t kind);
};
