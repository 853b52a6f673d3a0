#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "items/iFoodStuff.h"
#include "village/cFoodBuff.h"
#include "village/cFoodMenu.h"

class cDinner;

// The meals part of the game state: hunger, the evening meal's five menus (slot i is the
// table place of cooking sub-category i: Staple, Soup, MainDish, Sweets, Drink), the food
// buff of the last meal, every dish ever eaten and the dinner-table scene.
class cSpecFood {
public:
    static constexpr uint8_t kMenuCount = 5;  // Staple, Soup, MainDish, Sweets, Drink
    // Hunger a full stomach loses per game hour at 100 % hunger rate: one in eight hours.
    static constexpr float kFullHours = 8.0f;
    // At or below this the stomach counts as empty.
    static constexpr float kEmpty = 1e-5f;
    // The tableware kinds in the order each table place prefers them (0 Chawan, 1 Donburi,
    // 2 Owan, 3 Sara, 4 Yunomi); place 3 prefers none.
    static const uint8_t kPlacePreferences[kMenuCount][kMenuCount];

    cSpecFood();
    virtual ~cSpecFood();
    cSpecFood(const cSpecFood&) = delete;
    cSpecFood& operator=(const cSpecFood&) = delete;

    // The per-frame hunger step: the stomach empties with the game time that passed; when it
    // runs empty the buff goes and the player is told.
    void update();
    // The hours a full stomach lasts for the heroine now: her hunger rate, her "HungryLast"
    // and "QuickDigest" enchants and the easy mode's longer meals.
    float calcFullnessHours() const;
    // Fills the five menus for a new meal from the granary: perishable foods first, and only
    // water until the story lets the heroine cook. A day-change and home-entry step.
    void prepareMenus();
    // Empties every menu, unless the menus are locked.
    void clearMenus();
    // Puts a dish (and its main food) into a menu; slot with bit 7: the first empty menu.
    // An unknown dish does nothing; an unknown main food gives none.
    void setMenu(uint8_t slot, const std::string& cooking, const std::string* mainFood = nullptr);
    // One step of the table arrangement: the dish of the slot changes place with the dish of
    // the place that ranks it best above its own dish. False when no place does.
    bool placeMenu(uint8_t slot);
    // Every dish the granary could still give to the slot (the other slots' ingredients held
    // back), of every sub-category, into mChoices.
    void collectMenuChoices(uint8_t slot);
    // The menus holding a dish; water counts only when asked to.
    uint8_t countMenus(bool countWater) const;
    // Eats the menus: full again, the buff replaced, the ingredients taken from the granary,
    // the paddy doped, the enchant conditions fed and the meal announced. False only without
    // an event state to announce it to.
    bool eatDinner();
    // The achievements of a meal of five dishes of one kind, or of every sub-category.
    void checkDinnerAchievements() const;
    // The sum of the buffs of the menus that hold a dish.
    cFoodBuff buildFoodBuff() const;
    // Opens the dinner-table scene for the menus, deleting the scene shown before.
    cDinner* createDinner();
    // Deletes the scene with its models and steam.
    void deleteDinner();
    // The scene's per-frame placement and draw entries, while it exists.
    void updateDinner();
    void drawDinner();

    // The granary as an availability list, sorted by sub-category (equal ones in no set
    // order).
    std::vector<cFoodStuffHas> collectGranaryStock() const;
    // Sets the slot to one of the dishes of its sub-category that the stock can give (chosen
    // by the preparation counter) and takes its uses from the stock; unchanged when none fits.
    void fillMenu(uint8_t slot, std::vector<cFoodStuffHas>& stock);

    // While 1, the menus are not emptied (a meal is taking its ingredients).
    static std::atomic<uint8_t> lockMenus;

    uint32_t mFlags = 0;
    float mHungry = 1.0f;
    uint8_t mbHungryPause = 0;
    cFoodBuff mBuff;  // the last meal's
    std::array<cFoodMenu, kMenuCount> mMenus;
    uint32_t mPrepareCount = 0;                 // rotates the dish chosen for a slot
    std::vector<cFoodMenu> mChoices;            // what collectMenuChoices offered
    cFoodMenu mSpareMenu;                       // the scripts' edit buffer
    uint8_t mbKeepMenus = 0;                    // while set, entering home prepares no menus
    std::unordered_set<uint32_t> mEatCookings;  // code hashes of every dish ever eaten
    float mLastDinnerHour = -1.0f;
    std::unique_ptr<cDinner> mpDinner;
    uint8_t mMorning = 0;  // cleared at sunrise
    std::array<uint8_t, 5> mDinnerBytes = {255, 255, 255, 255, 255};
    uint8_t mDinnerMask = 31;
};
