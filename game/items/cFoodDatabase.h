#pragma once
#include <cstdint>

#include "farming/cManureParameter.h"
#include "items/cNeedFoodstuffList.h"
#include "items/iDatabase.h"
#include "village/cSpecFoodBuffData.h"

// A food (category 1): storage days, food flags, the ingredients it is made from, its buff,
// what it spoils into and its manure parameter.
class cFoodDatabase : public iDatabase {
public:
    enum FLAG : uint8_t {
        FLAG_RICE = 1u << 0,
        FLAG_KUNSEI = 1u << 1,
        FLAG_SUSHI = 1u << 2,
        FLAG_NUKAZUKE = 1u << 3,
        FLAG_SHIRABOSHI = 1u << 4,
        FLAG_SAKE = 1u << 5,
        FLAG_SYOUCHU = 1u << 6,
        FLAG_BIRD = 1u << 7,
    };
    static const char* const kSubCategoryNames[11];
    static const char* const kFlagNames[8];
    static constexpr uint8_t kLostCount = 2;

    explicit cFoodDatabase(const CREATE_T& record);
    cFoodDatabase(std::string code, uint16_t row) : iDatabase(std::move(code), row) {}

    uint8_t getCategory() const override { return 1; }
    bool isStackable() const override { return true; }
    // Grains, vegetables and spices are gathered plants.
    bool isPlantCollection() const override { return mSubCategory >= 4 && mSubCategory <= 6; }

    // The sub-category of a food or dish code: the part before its first '_' among the names.
    static uint8_t subCategoryOfCode(const std::string& code, const char* const* names, size_t count);

    uint8_t mFoodFlags = 0;
    uint8_t mLife = 0;  // storage days; 0 never spoils
    // Left out of the menus that skip hidden entries ("Hidden" column; missing: shown).
    uint8_t mMenuHidden = 0;
    std::string mSourceText;
    cNeedFoodstuffList mNeeds;
    cSpecFoodBuffData mBuff;
    cItemData mLostGenerate[kLostCount];
    cManureParameter mManure;
};
