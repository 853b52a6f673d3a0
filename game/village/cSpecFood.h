#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "state/cSpecCharacter.h"

// The summed buff of a meal. Values by index: 0 Hp, 1 Wp, 2 Strength, 3 Vital, 4 Magic,
// 5 Luck, 6 Hungry; a value reaches the heroine as trunc(add × (mul + 100) × 0.01).
class cFoodBuff {
public:
    std::array<int16_t, cSpecCharacter::kFoodValueCount> mValueAdds = {};
    std::array<int16_t, cSpecCharacter::kFoodValueCount> mValueMuls = {};
    // Each contributes its code and power to the heroine's enchants.
    std::vector<ENCHANT_VALUE_T> mEnchants;
};

// The meals part of the game state: hunger, the evening meal's menus and the food buff.
class cSpecFood {
public:
    cSpecFood() = default;
    virtual ~cSpecFood() = default;
    cSpecFood(const cSpecFood&) = delete;
    cSpecFood& operator=(const cSpecFood&) = delete;

    // The per-frame hunger step.
    void update() {}
    // Rebuilds the dinner menu candidates; a day-change step.
    void prepareMenus() {}

    uint32_t mFlags = 0;
    float mHungry = 1.0f;
    uint8_t mbHungryPause = 0;
    float mLastDinnerHour = -1.0f;
    uint8_t mMorning = 0;  // cleared at sunrise
    cFoodBuff mBuff;       // the last meal's
};

// The dinner scene's placement data of "Param/Game/Dinner.json", read once per run.
void setupDinnerData();
// The doping values of "FoodBuff_DopingValue" in "Param/Game/Other.json".
void setupFoodBuffDopingValues();
