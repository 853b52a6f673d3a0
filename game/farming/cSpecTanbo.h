#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "farming/cSpecTanboIne.h"
#include "farming/cSpecTanboSoil.h"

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

private:
    // The level table's column at a level in tenths: the row below and the row above,
    // both within the table, weighted by the tenths.
    static float interpolateLevel(uint32_t levelTenths, float (*column)(const LEVEL_T&));

    std::unique_ptr<cSpecTanboSoil> mpSoil;
    static std::vector<LEVEL_T> sLevelTable;
};
