#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "farming/cSpecTanboIne.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboResult.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSwPrmVarious.h"

// The paddy part of the game state. The rice year's simulation joins it; here it keeps
// the harvest count, its size and the level table shared by every paddy.
class cSpecTanbo {
public:
    struct LEVEL_T {
        uint16_t mParameter = 0;
        float mEnemyAttack = 0.0f;
        float mNutorient = 0.0f;
    };

    // Creates the soil and the base crop (150 in each quality).
    cSpecTanbo();
    virtual ~cSpecTanbo() = default;
    cSpecTanbo(const cSpecTanbo&) = delete;
    cSpecTanbo& operator=(const cSpecTanbo&) = delete;

    // Reads the rows of "LevelData" of "Param/Game/XpTable.json" (the table is
    // replaced, never appended to).
    static void setupLevelTable();
    static const std::vector<LEVEL_T>& getLevelTable() { return sLevelTable; }

    void update() {}
    // A non-zero count also sets "201_InasakuComplete", unless "FreePlay" is set.
    void setHarvestCount(uint16_t count);
    // Bit 0: the paddy is in its first year (outside free play).
    uint8_t getStateFlags() const;
    // The paddy size for a number of reached travel points (kCountNow: counted from the
    // travels now): the base count plus 5 for every full 10 points above 20, the extra
    // capped by the story, at most 50.
    static constexpr uint16_t kCountNow = 0xFFFF;
    uint16_t getTanboCount(uint16_t travelPoints) const;
    // The fractional rice level of a crop over the level table: 0 below the first row's
    // quality, n - 1 above every row, else the row below plus the fraction of the way to the
    // next. The nutrient factor of that level goes to outNutorient unless it is null. A
    // negative or NaN mean quality counts as 0; an empty table gives 0 and factor 0.
    static float calcIneLevel(const cSpecTanboIne& crop, float* outNutorient);
    // The rice level of the base crop.
    float calcIneLevel() const { return calcIneLevel(*StatusIne, nullptr); }
    // The displayed rice level 1..99 of a crop: the mean quality's hundreds, plus 1, at most
    // 99; a negative or NaN mean gives 1.
    static uint8_t getIneLevelNumber(const cSpecTanboIne& crop);
    // The nutrient need and the mean quality (in tenths of the table's column) of a level
    // given in tenths, interpolated over the level table; 0 without a table.
    static float getLevelNutorient(uint32_t levelTenths);
    static float getLevelParameter(uint16_t levelTenths);

    cSpecTanboSoil* getSoil() const { return mpSoil.get(); }

    float mIneLevel = 0.0f;
    float mNeedNutorient = 0.0f;
    uint16_t mHarvestCount = 0;
    uint16_t mTanboCountBase = 1;
    uint16_t mNaeSourceCount = 50;
    // Debug switches, kept in the configuration's flags: the assist switch (automatic
    // soilwork) and the soil's fixed nutrients.
    bool mbAssist = false;
    bool mbFixedNutorient = false;
    // The base crop: the rice harvested last.
    std::unique_ptr<cSpecTanboIne> StatusIne;

    // --- experience, seedlings and the harvest (cSpecTanboHarvest.cpp) ---
    static constexpr uint8_t kSoilworkXpCount = 10;
    static constexpr float kSoilworkXpMax = 9999.0f;
    // The soilwork skills an experience category teaches: their step, and their tool
    // (0: any tool).
    struct XP_CATEGORY_T {
        uint8_t mStep;
        uint8_t mTool;
    };
    static const XP_CATEGORY_T kXpCategories[kSoilworkXpCount];
    // The most seedlings the heroine carries, whatever her skills say.
    static constexpr uint8_t kMinSeedlingLoad = 8;

    // Experience of a category (0-9): the amount is raised by the heroine's
    // "SoilworkXpPlus" boost in percent, scaled on the easy difficulty by
    // "Diffic_Easy_XpRate" (0 when the row is missing), and the total kept within
    // 0..kSoilworkXpMax. Every soilwork skill of the category's step and tool not yet learned
    // whose required experience the total reaches is learned.
    void addSoilworkXp(uint8_t category, float amount);
    // Units of the seedling item "Nae" in the inventory (the granary is not counted).
    uint32_t countSeedlings() const;
    // The seedlings the heroine carries: the soilwork skill value "Yoha_Ammo1", at least
    // kMinSeedlingLoad and at most 255.
    uint8_t getSeedlingLoad() const;
    // The grain of the growing crop: hills x paddy count x yield / 100000, lowered by the
    // skipped harvest and threshing, at least the story's minimum, at most 999.
    uint32_t calcHarvestRice() const;
    // Commits the year: the quality achievements of the gains, the base crop takes the
    // growing crop and sets the heroine's parameters, the rice level and its nutrient need
    // follow, and the growing crop starts over.
    void applyHarvest();

    cSpecTanboManure* getManure() const { return mpManure.get(); }
    cSpecTanboResult* getResult() const { return Result.get(); }
    const cSwPrmVarious& getVarious() const { return mVarious; }
    cSwPrmVarious& getVarious() { return mVarious; }

    float SoilworkXp[kSoilworkXpCount] = {};
    std::unique_ptr<cSpecTanboManure> mpManure = std::make_unique<cSpecTanboManure>();
    std::unique_ptr<cSpecTanboResult> Result = std::make_unique<cSpecTanboResult>();
    cSwPrmVarious mVarious;

private:
    // The level table's column at a level in tenths: the row below and the row above,
    // both within the table, weighted by the tenths.
    static float interpolateLevel(uint32_t levelTenths, float (*column)(const LEVEL_T&));

    std::unique_ptr<cSpecTanboSoil> mpSoil;
    static std::vector<LEVEL_T> sLevelTable;
};
