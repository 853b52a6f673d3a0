#pragma once
#include <cstdint>
#include <limits>

#include "farming/iSoilwork.h"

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

    // Pulls the plant the heroine reaches for: its population thins by one plant's share and
    // she gains experience. A population or plant she cannot reach changes nothing.
    void pullWeed();

    bool mbScriptFlag = false;
    // NaN while no duck stands in the field.
    float mNearestDuck = std::numeric_limits<float>::quiet_NaN();
};
