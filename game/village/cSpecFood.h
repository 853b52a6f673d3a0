#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "village/cFoodBuff.h"
#include "village/cFoodMenu.h"

// The meals part of the game state: hunger, the evening meal's menus and the food buff.
class cSpecFood {
public:
    static constexpr uint8_t kMenuCount = 5;  // Staple, Soup, MainDish, Sweets, Drink

    cSpecFood() = default;
    virtual ~cSpecFood() = default;
    cSpecFood(const cSpecFood&) = delete;
    cSpecFood& operator=(const cSpecFood&) = delete;

    // The per-frame hunger step.
    void update() {}
    // Rebuilds the dinner menu candidates; a day-change step.
    void prepareMenus() {}
    // Empties every menu, unless the menus are locked.
    void clearMenus();
    // Puts a dish (and its main food) into a menu; slot with bit 7: the first empty menu.
    // An unknown dish does nothing; an unknown main food gives none.
    void setMenu(uint8_t slot, const std::string& cooking, const std::string* mainFood = nullptr);
    // Eats the menus: full again, and the time of the meal noted.
    bool eatDinner();

    // While 1, the menus are not emptied (a meal is taking its ingredients).
    static std::atomic<uint8_t> lockMenus;

    uint32_t mFlags = 0;
    float mHungry = 1.0f;
    uint8_t mbHungryPause = 0;
    float mLastDinnerHour = -1.0f;
    uint8_t mMorning = 0;  // cleared at sunrise
    cFoodBuff mBuff;       // the last meal's
    std::array<cFoodMenu, kMenuCount> mMenus;
};

// The dinner scene's placement data of "Param/Game/Dinner.json", read once per run.
void setupDinnerData();
