#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/iBackupData.h"
#include "village/cFoodBuff.h"

class cSpecFood;

// The save block "SpecFood": hunger, the time of the last meal, the food buff, the five
// menus with their ingredients (granary stacks by index, so the block is applied after the
// database block) and every dish ever eaten.
class cBackupSpecFood : public iBackupData {
public:
    static constexpr const char* kName = "SpecFood";
    static constexpr uint8_t kMenuCount = 5;
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    // One ingredient use: the granary stack by its index and the units taken.
    struct FOOD_USE_T {
        uint32_t mIndex = kNoIndex;
        uint8_t mUseCount = 0;
    };
    struct MENU_T {
        std::vector<FOOD_USE_T> mUseFoods;
        std::string mDatabaseCode;  // the dish's code, empty for none
        std::string mFoodMainCode;  // the main food's code, empty for none
    };

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    // Members of the wrong JSON type, and elements that are no whole 32-bit numbers or
    // indices, are logged and skipped; a bad index drops its use.
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    // Both look the granary stacks up in the game state's inventory.
    void captureFrom(const cSpecFood& spec);
    void applyTo(cSpecFood& spec) const;

    // The fields start as the state part's own defaults.
    cBackupSpecFood();

    // The buff as the block holds it: captured live, or read as its JSON object, whose
    // sources are looked up only when the buff is used. A read save can wait in the save
    // cache while the databases it would point into are rebuilt.
    cFoodBuff getBuff() const;

    float mHungry = {};
    float mLastDinnerHour = {};
    cFoodBuff mBuff;
    bool mbBuffRead = false;
    picojson::object mBuffJson;
    std::array<MENU_T, kMenuCount> mMenus;
    std::vector<uint32_t> mEatCookings;
};
