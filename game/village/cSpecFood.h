#pragma once
#include <cstdint>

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
};

// The dinner scene's placement data of "Param/Game/Dinner.json", read once per run.
void setupDinnerData();
// The doping values of "FoodBuff_DopingValue" in "Param/Game/Other.json".
void setupFoodBuffDopingValues();
