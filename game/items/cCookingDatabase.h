#pragma once
#include <cstdint>
#include <string>

#include "items/cNeedFoodstuffList.h"
#include "items/iDatabase.h"
#include "village/cFoodMenu.h"
#include "village/cSpecFoodBuffData.h"

// A dish (category 2): its flags, ingredients, normal and season buffs, how it is served
// and eaten, and how much each diner likes it.
class cCookingDatabase : public iDatabase {
public:
    enum FLAG : uint8_t {
        FLAG_HOT = 1u << 0,
        FLAG_HOLLAND = 1u << 1,
    };
    static const char* const kSubCategoryNames[5];
    static const char* const kFlagNames[2];
    static const char* const kSeasonNames[4];
    static const char* const kModelNames[5];
    static const char* const kEatTypeNames[6];
    static constexpr uint8_t kDinerCount = 6;
    // The like column is found by its name hash; the six diners' columns follow it.
    static constexpr uint32_t kLikeColumnHash = 0x6AC7B6CCu;

    explicit cCookingDatabase(const CREATE_T& record);
    cCookingDatabase(std::string code, uint16_t row) : iDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 2; }

    // The name (comment) in the text language, its "~Source_<food>~" markers completed from
    // the menu's granary stacks (getName) and "~SourceMain~" by the menu's main food ("?"
    // without one).
    std::string getDisplayName(const cFoodMenu& menu) const;
    std::string getDisplayComment(const cFoodMenu& menu) const;
    // Replaces each "~Source_<food>~" by the main food of the granary stack that the menu
    // uses for that food; stops at the first marker it cannot complete (logged).
    void getName(std::string& text, const cFoodMenu& menu) const;
    bool isStackable() const override { return true; }

    uint8_t mCookingFlags = 0;
    cNeedFoodstuffList mNeeds;
    cSpecFoodBuffData mBuff;
    cSpecFoodBuffData mSeasonBuff;
    uint8_t mSeason = 255;  // 0 Spring .. 3 Winter; 255 none
    uint8_t mTableware = 255;
    uint8_t mMeshGroup = 0;
    uint8_t mEatType = 255;
    uint8_t mLikeBase = 0;
    uint8_t mLikes[kDinerCount] = {};
};
